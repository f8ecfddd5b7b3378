#include "menu/AccessibilityService.h"

#include "menu/ShortcutText.h"

#include <QSet>

namespace cv {

namespace {
const QString roleMenu = QStringLiteral("AXMenu");
const QString roleMenuItem = QStringLiteral("AXMenuItem");
}  // namespace

// One walk of one application's menu bar. Notes whether any read went unanswered, so that a list cut short
// is not taken for the whole menu.
class AccessibilityService::Walk {
public:
    Walk(Accessibility& accessibility, const Options& options, const RunningApplication& app)
        : accessibility_(accessibility)
        , options_(options)
        , appName_(app.localizedName.value_or(QStringLiteral("Unknown")))
        , appBundleID_(app.bundleIdentifier) {}

    // Walks the menu bar's entries; returns how the walk ended (Complete, Partial, NotAnswering or
    // MenusNotFilled).
    MenuReadStatus walkMenuBar(const ElementRef& menuBar) {
        firstVisit(menuBar);
        const AttributeRead fillingRead = read(menuBar, AXAttribute::MenuFilling);
        filling_ = fillingRead.as<qint64>() ? MenuFilling(*fillingRead.as<qint64>()) : MenuFilling::Whole;
        const QList<ElementRef> entries = childElements(menuBar);
        int titledEntries = 0;
        int emptyEntries = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString title = readString(entries[i], AXAttribute::Title);
            if (title.isEmpty() || i < options_.leadingEntriesToSkip || !firstVisit(entries[i])) {
                continue;
            }
            ++titledEntries;
            if (collectMenuItems(entries[i], {title}, 1, !saysDisabled(entries[i])) == 0) {
                ++emptyEntries;
                ++emptyMenus_;
            }
        }
        if (incomplete_) {
            return items_.isEmpty() ? MenuReadStatus::NotAnswering : MenuReadStatus::Partial;
        }
        // Menus that the application fills only when the user opens them have no children until then.
        if (items_.isEmpty() && titledEntries > 0 && emptyEntries == titledEntries) {
            return MenuReadStatus::MenusNotFilled;
        }
        return MenuReadStatus::Complete;
    }

    QList<MenuItem> takeItems() { return std::move(items_); }
    MenuFilling filling() const { return filling_; }
    // Menus found empty where the application fills them only as they open.
    int unfilledMenus() const { return filling_ == MenuFilling::Whole ? 0 : emptyMenus_; }

private:
    // Appends the items below `element`; returns how many titled menu items (listed or holding a submenu)
    // were found below it. Below a disabled menu (`holderEnabled` false) every item is disabled: the user
    // cannot open that menu, whatever its items say.
    int collectMenuItems(const ElementRef& element, const QStringList& path, int depth, bool holderEnabled) {
        return collectItemsAmong(childElements(element), path, depth, holderEnabled);
    }
    // The same, over children already read (a submenu holder's, read once to tell it from a leaf).
    int collectItemsAmong(const QList<ElementRef>& children, const QStringList& path, int depth,
                          bool holderEnabled) {
        if (depth >= maximumWalkDepth) {
            return 1;  // not followed, but not empty
        }
        int found = 0;
        for (const ElementRef& child : children) {
            const AttributeRead roleRead = read(child, AXAttribute::Role);
            const QString* role = roleRead.as<QString>();
            if (!role || !firstVisit(child)) {
                continue;
            }
            if (*role == roleMenu) {
                const int inside = collectMenuItems(child, path, depth + 1, holderEnabled);
                // A named menu that holds nothing yet, next to items: a submenu not filled.
                if (inside == 0 && !readString(child, AXAttribute::Title).isEmpty()) {
                    ++emptyMenus_;
                }
                found += inside;
                continue;
            }
            if (*role != roleMenuItem) {
                continue;
            }
            const QString title = readString(child, AXAttribute::Title);
            if (title.isEmpty()) {
                continue;  // separators
            }
            ++found;
            const AttributeRead enabledRead = read(child, AXAttribute::Enabled);
            std::optional<QString> shortcut = readShortcut(child);
            QStringList itemPath = path;
            itemPath.append(title);
            const std::optional<QList<ElementRef>> below = answeredChildren(child);
            if (!below) {
                continue;  // not known whether it runs a command or holds a submenu: not listed
            }
            if (below->isEmpty()) {
                const bool enabled = holderEnabled && enabledRead.as<bool>() && *enabledRead.as<bool>();
                items_.append(MenuItem{QUuid::createUuid(), title, itemPath, std::move(shortcut), enabled,
                                       appName_, appBundleID_, child});
            } else {
                if (collectItemsAmong(*below, itemPath, depth + 1,
                                      holderEnabled && !saysDisabled(enabledRead)) == 0) {
                    ++emptyMenus_;
                }
            }
        }
        return found;
    }

    AttributeRead read(const ElementRef& element, AXAttribute attribute) {
        AttributeRead result = accessibility_.copyAttributeValue(element, attribute);
        if (result.result == AXError::CannotComplete) {
            incomplete_ = true;
        }
        return result;
    }

    bool firstVisit(const ElementRef& element) {
        const QByteArray identity = element->identity();
        if (visited_.contains(identity)) {
            return false;
        }
        visited_.insert(identity);
        return true;
    }

    QList<ElementRef> childElements(const ElementRef& element) {
        return answeredChildren(element).value_or(QList<ElementRef>{});
    }
    // The children; none when the application did not answer in time (a missing or unreadable list is empty).
    std::optional<QList<ElementRef>> answeredChildren(const ElementRef& element) {
        const AttributeRead result = read(element, AXAttribute::Children);
        if (result.result == AXError::CannotComplete) {
            return std::nullopt;
        }
        const QList<ElementRef>* children = result.as<QList<ElementRef>>();
        if (!children) {
            return QList<ElementRef>{};
        }
        QList<ElementRef> present;
        present.reserve(children->size());
        for (const ElementRef& child : *children) {
            if (child) {
                present.append(child);
            }
        }
        return present;
    }

    // Whether the element says it is disabled (a Boolean false): a menu whose state cannot be read is
    // taken as the user sees most menus, open.
    bool saysDisabled(const ElementRef& element) { return saysDisabled(read(element, AXAttribute::Enabled)); }
    static bool saysDisabled(const AttributeRead& enabledRead) {
        const bool* enabled = enabledRead.as<bool>();
        return enabled && !*enabled;
    }

    std::optional<QString> readShortcut(const ElementRef& element) {
        const AttributeRead modifiersRead = read(element, AXAttribute::MenuItemCmdModifiers);
        const qint64 modifiers = modifiersRead.as<qint64>() ? *modifiersRead.as<qint64>() : 0;
        const QString character = readString(element, AXAttribute::MenuItemCmdChar);
        if (!character.isEmpty()) {
            return shortcutText(character, modifiers, options_.shortcutStyle);
        }
        const AttributeRead keyRead = read(element, AXAttribute::MenuItemCmdVirtualKey);
        if (const qint64* key = keyRead.as<qint64>()) {
            return shortcutText(int(*key), modifiers, options_.shortcutStyle);
        }
        return std::nullopt;
    }

    QString readString(const ElementRef& element, AXAttribute attribute) {
        const AttributeRead result = read(element, attribute);
        const QString* text = result.as<QString>();
        return text ? *text : QString();
    }

    Accessibility& accessibility_;
    const Options& options_;
    const QString appName_;
    const std::optional<QString> appBundleID_;
    QSet<QByteArray> visited_;
    QList<MenuItem> items_;
    bool incomplete_ = false;
    MenuFilling filling_ = MenuFilling::Whole;
    int emptyMenus_ = 0;
};

AccessibilityService::AccessibilityService(Accessibility& accessibility, Workspace& workspace,
                                           const Clock& clock, Options options)
    : accessibility_(accessibility), workspace_(workspace), clock_(clock), options_(options) {}

QList<MenuItem> AccessibilityService::getMenuItems(const std::optional<RunningApplication>& requested) {
    return readMenuItems(requested).items;
}

MenuRead AccessibilityService::readMenuItems(const std::optional<RunningApplication>& requested) {
    const std::optional<RunningApplication> app = requested ? requested : workspace_.frontmostApplication();
    if (!app) {
        return {{}, MenuReadStatus::NoApplication, std::nullopt};
    }
    const pid_t pid = app->processIdentifier;

    {
        QMutexLocker lock(&cacheMutex_);
        if (cache_ && cache_->pid == pid) {
            const qint64 ageMs = cache_->timestamp.msecsTo(clock_.now());
            // A clock set back makes the age negative: read afresh rather than serve an entry of unknown age.
            if (ageMs >= 0 && ageMs < qint64(cacheTTL * 1000)) {
                return {cache_->items, cache_->status, app, cache_->unfilledMenus, cache_->filling};
            }
        }
    }

    MenuRead result{{}, MenuReadStatus::Complete, app};
    {
        const ElementRef appElement = accessibility_.applicationElement(pid);
        if (!appElement) {
            result.status = accessibility_.isProcessTrusted() ? MenuReadStatus::NotRegistered
                                                              : MenuReadStatus::Unavailable;
            return result;
        }
        const AttributeRead menuBarRead = accessibility_.copyAttributeValue(appElement, AXAttribute::MenuBar);
        const ElementRef* menuBar = menuBarRead.as<ElementRef>();
        if (!menuBar || !*menuBar) {
            switch (menuBarRead.result) {
                case AXError::CannotComplete:
                    result.status = MenuReadStatus::NotAnswering;
                    break;
                case AXError::InvalidElement:
                    result.status = MenuReadStatus::NoApplication;
                    break;
                case AXError::NotTrusted:
                    result.status = MenuReadStatus::Unavailable;
                    break;
                default:
                    result.status = MenuReadStatus::NoMenuBar;
                    break;
            }
            return result;
        }
        Walk walk(accessibility_, options_, *app);
        result.status = walk.walkMenuBar(*menuBar);
        result.items = walk.takeItems();
        result.unfilledMenus = walk.unfilledMenus();
        result.filling = walk.filling();
    }  // the application and menu-bar elements are released here; the items keep their own

    if (result.status == MenuReadStatus::NotAnswering) {
        return result;  // nothing was read: what the cache holds stays
    }
    QMutexLocker lock(&cacheMutex_);
    cache_ =
        CachedMenuItems{result.items, clock_.now(), pid, result.status, result.unfilledMenus, result.filling};
    return result;
}

}  // namespace cv
