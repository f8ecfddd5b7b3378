#include "menu/AccessibilityService.h"

#include "menu/AttributeMenuTree.h"
#include "util/Logging.h"

#include <algorithm>
#include <future>
#include <vector>

namespace cv {

namespace {

MenuReadStatus statusOfFailedRead(AXError error) {
    switch (error) {
        case AXError::CannotComplete:
            return MenuReadStatus::NotAnswering;
        case AXError::InvalidElement:
            return MenuReadStatus::NoApplication;
        case AXError::NotTrusted:
            return MenuReadStatus::Unavailable;
        default:
            return MenuReadStatus::NoMenuBar;
    }
}

qsizetype itemCount(const MenuTreeItemsOrStatus& read) {
    const auto* items = std::get_if<MenuTreeItems>(&read);
    return items ? items->items.size() : 0;
}

// What a read shows the user: its items, then how many of them show a shortcut (toolkits that set shortcuts
// outside the menu model leave them out of what they export).
std::pair<qsizetype, qsizetype> shownOf(const MenuTreeItemsOrStatus& read) {
    const auto* items = std::get_if<MenuTreeItems>(&read);
    if (!items) {
        return {0, 0};
    }
    const auto shortcuts = std::count_if(items->items.begin(), items->items.end(),
                                         [](const MenuItem& item) { return item.shortcut.has_value(); });
    return {items->items.size(), qsizetype(shortcuts)};
}

}  // namespace

AccessibilityService::AccessibilityService(Accessibility& accessibility, Workspace& workspace,
                                           const Clock& clock, Options options, Sources sources)
    : accessibility_(accessibility)
    , workspace_(workspace)
    , clock_(clock)
    , options_(options)
    , sources_(std::move(sources)) {}

QList<MenuItem> AccessibilityService::getMenuItems(const std::optional<RunningApplication>& requested) {
    return readMenuItems(requested).items;
}

std::variant<MenuTree, AXError> AccessibilityService::readMenuTree(const ElementRef& application) {
    if (std::optional<std::variant<MenuTree, AXError>> whole = accessibility_.readMenuTree(application)) {
        return std::move(*whole);
    }
    const AttributeRead menuBarRead = accessibility_.copyAttributeValue(application, AXAttribute::MenuBar);
    const ElementRef* menuBar = menuBarRead.as<ElementRef>();
    if (!menuBar || !*menuBar) {
        return menuBarRead.succeeded() ? AXError::NoValue : menuBarRead.result;
    }
    return AttributeMenuTree(accessibility_).read(*menuBar);
}

MenuTreeItemsOrStatus AccessibilityService::readAccessibility(const RunningApplication& app) {
    const ElementRef appElement = accessibility_.applicationElement(app.processIdentifier);
    if (!appElement) {
        return accessibility_.isProcessTrusted() ? MenuReadStatus::NotRegistered
                                                 : MenuReadStatus::Unavailable;
    }
    const std::variant<MenuTree, AXError> treeRead = readMenuTree(appElement);
    if (const AXError* error = std::get_if<AXError>(&treeRead)) {
        return statusOfFailedRead(*error);
    }
    return MenuTreeItems::of(std::get<MenuTree>(treeRead), app,
                             {options_.leadingEntriesToSkip, options_.shortcutStyle});
}  // the application and menu-bar elements are released here; the items keep their own

MenuTreeItemsOrStatus AccessibilityService::readSource(MenuSource& source, const RunningApplication& app) {
    const std::variant<MenuTree, AXError> treeRead = source.readMenuTree(app);
    if (const AXError* error = std::get_if<AXError>(&treeRead)) {
        return statusOfFailedRead(*error);
    }
    // Another source's menus are the application's own: no entry of the system's precedes them.
    return MenuTreeItems::of(std::get<MenuTree>(treeRead), app, {0, options_.shortcutStyle});
}

QList<AccessibilityService::SourceRead> AccessibilityService::readSources(const RunningApplication& app,
                                                                          const QString& only) {
    const QString accessibilityName = QString::fromLatin1(accessibilitySourceName);
    const auto wanted = [&](const QString& name) { return only.isEmpty() || only == name; };
    // The other sources run on threads of their own, so that a read costs the slowest source, not the sum.
    std::vector<std::pair<MenuSource*, std::future<MenuTreeItemsOrStatus>>> pending;
    for (MenuSource* source : sources_.before + sources_.after) {
        if (wanted(source->name())) {
            pending.emplace_back(source, std::async(std::launch::async, [this, source, &app] {
                                     return readSource(*source, app);
                                 }));
        }
    }
    std::optional<MenuTreeItemsOrStatus> own;
    if (wanted(accessibilityName)) {
        own = readAccessibility(app);
    }
    QList<SourceRead> reads;
    const auto collect = [&](const QList<MenuSource*>& sources) {
        for (MenuSource* source : sources) {
            for (auto& [started, future] : pending) {
                if (started == source) {
                    reads.append({source->name(), future.get()});
                }
            }
        }
    };
    collect(sources_.before);
    if (own) {
        reads.append({accessibilityName, std::move(*own)});
    }
    collect(sources_.after);
    return reads;
}

MenuRead AccessibilityService::readMenuItems(const std::optional<RunningApplication>& requested) {
    const std::optional<RunningApplication> app = requested ? requested : workspace_.frontmostApplication();
    if (!app) {
        return {{}, MenuReadStatus::NoApplication, std::nullopt};
    }
    const pid_t pid = app->processIdentifier;

    QString chosen;
    {
        QMutexLocker lock(&cacheMutex_);
        if (cache_ && cache_->pid == pid) {
            const qint64 ageMs = cache_->timestamp.msecsTo(clock_.now());
            // A clock set back makes the age negative: read afresh rather than serve an entry of unknown age.
            if (ageMs >= 0 && ageMs < qint64(cacheTTL * 1000)) {
                return {cache_->items,         cache_->status,  app,
                        cache_->unfilledMenus, cache_->filling, cache_->source};
            }
        }
        chosen = chosenSource_.value(pid);
    }

    QList<SourceRead> reads = readSources(*app, chosen);
    if (!chosen.isEmpty() && (reads.isEmpty() || itemCount(reads.first().read) == 0)) {
        reads = readSources(*app, {});  // the source that served gives nothing now: ask every one again
    }
    // The most items wins, then the most shortcuts, then the earliest. Where no source has any, the
    // accessibility interface's state tells the user most (not answering, menus not filled), else the first
    // source's.
    const SourceRead* best = nullptr;
    for (const SourceRead& read : reads) {
        if (!best || shownOf(read.read) > shownOf(best->read)) {
            best = &read;
        }
    }
    if (itemCount(best->read) == 0) {
        for (const SourceRead& read : reads) {
            if (read.source == QLatin1String(accessibilitySourceName)) {
                best = &read;
            }
        }
    }
    for (const SourceRead& read : reads) {
        qCDebug(lcMenu) << "menus of" << describeApplication(*app) << "from" << read.source << ":"
                        << itemCount(read.read) << "items" << (&read == best ? "(used)" : "");
    }

    MenuRead result{{}, MenuReadStatus::Complete, app};
    if (const auto* status = std::get_if<MenuReadStatus>(&best->read)) {
        result.status = *status;
        if (*status != MenuReadStatus::NotAnswering) {
            QMutexLocker lock(&cacheMutex_);
            chosenSource_.remove(pid);
        }
        return result;
    }
    MenuTreeItems read = std::get<MenuTreeItems>(std::move(best->read));
    result.status = read.status;
    result.items = std::move(read.items);
    result.unfilledMenus = read.unfilledMenus;
    result.filling = read.filling;
    result.source = best->source;

    if (result.status == MenuReadStatus::NotAnswering) {
        return result;  // nothing was read: what the cache holds stays
    }
    QMutexLocker lock(&cacheMutex_);
    if (result.items.isEmpty()) {
        chosenSource_.remove(pid);
    } else {
        chosenSource_.insert(pid, result.source);
    }
    cache_ = CachedMenuItems{result.items,         clock_.now(),   pid,          result.status,
                             result.unfilledMenus, result.filling, result.source};
    return result;
}

}  // namespace cv
