#include "menu/AccessibilityService.h"

#include "menu/ShortcutText.h"

namespace cv {

namespace {
const QString roleMenu = QStringLiteral("AXMenu");
const QString roleMenuItem = QStringLiteral("AXMenuItem");
}  // namespace

AccessibilityService::AccessibilityService(Accessibility& accessibility, Workspace& workspace,
                                           const Clock& clock, Options options)
    : accessibility_(accessibility), workspace_(workspace), clock_(clock), options_(options) {}

QList<MenuItem> AccessibilityService::getMenuItems(const std::optional<RunningApplication>& requested) {
    const std::optional<RunningApplication> app = requested ? requested : workspace_.frontmostApplication();
    if (!app) {
        return {};
    }
    const pid_t pid = app->processIdentifier;

    {
        QMutexLocker lock(&cacheMutex_);
        if (cache_ && cache_->pid == pid) {
            const qint64 ageMs = cache_->timestamp.msecsTo(clock_.now());
            // A clock set back makes the age negative: read afresh rather than serve an entry of unknown age.
            if (ageMs >= 0 && ageMs < qint64(cacheTTL * 1000)) {
                return cache_->items;
            }
        }
    }

    Walk walk;
    walk.appName = app->localizedName.value_or(QStringLiteral("Unknown"));
    walk.appBundleID = app->bundleIdentifier;
    {
        const ElementRef appElement = accessibility_.applicationElement(pid);
        if (!appElement) {
            return {};
        }
        const AttributeRead menuBarRead = accessibility_.copyAttributeValue(appElement, AXAttribute::MenuBar);
        const ElementRef* menuBar = menuBarRead.as<ElementRef>();
        if (!menuBar || !*menuBar) {
            return {};
        }
        firstVisit(*menuBar, walk);
        const QList<ElementRef> entries = childElements(*menuBar);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString title = readString(entries[i], AXAttribute::Title);
            if (title.isEmpty() || i < options_.leadingEntriesToSkip || !firstVisit(entries[i], walk)) {
                continue;
            }
            collectMenuItems(entries[i], {title}, 1, walk);
        }
    }  // the application and menu-bar elements are released here; the items keep their own

    QMutexLocker lock(&cacheMutex_);
    cache_ = CachedMenuItems{walk.items, clock_.now(), pid};
    return walk.items;
}

void AccessibilityService::collectMenuItems(const ElementRef& element, const QStringList& path, int depth,
                                            Walk& walk) {
    if (depth >= maximumWalkDepth) {
        return;
    }
    const QList<ElementRef> children = childElements(element);
    for (const ElementRef& child : children) {
        const AttributeRead roleRead = accessibility_.copyAttributeValue(child, AXAttribute::Role);
        const QString* role = roleRead.as<QString>();
        if (!role || !firstVisit(child, walk)) {
            continue;
        }
        if (*role == roleMenu) {
            collectMenuItems(child, path, depth + 1, walk);
            continue;
        }
        if (*role != roleMenuItem) {
            continue;
        }
        const QString title = readString(child, AXAttribute::Title);
        if (title.isEmpty()) {
            continue;  // separators
        }
        const bool enabled = isElementEnabled(child);
        std::optional<QString> shortcut = readShortcut(child);
        QStringList itemPath = path;
        itemPath.append(title);
        if (childElements(child).isEmpty()) {
            walk.items.append(MenuItem{QUuid::createUuid(), title, itemPath, std::move(shortcut), enabled,
                                       walk.appName, walk.appBundleID, child});
        } else {
            collectMenuItems(child, itemPath, depth + 1, walk);
        }
    }
}

bool AccessibilityService::firstVisit(const ElementRef& element, Walk& walk) {
    const QByteArray identity = element->identity();
    if (walk.visited.contains(identity)) {
        return false;
    }
    walk.visited.insert(identity);
    return true;
}

QList<ElementRef> AccessibilityService::childElements(const ElementRef& element) {
    const AttributeRead read = accessibility_.copyAttributeValue(element, AXAttribute::Children);
    const QList<ElementRef>* children = read.as<QList<ElementRef>>();
    if (!children) {
        return {};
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

bool AccessibilityService::isElementEnabled(const ElementRef& element) {
    const AttributeRead read = accessibility_.copyAttributeValue(element, AXAttribute::Enabled);
    const bool* enabled = read.as<bool>();
    return enabled && *enabled;
}

std::optional<QString> AccessibilityService::readShortcut(const ElementRef& element) {
    const AttributeRead modifiersRead =
        accessibility_.copyAttributeValue(element, AXAttribute::MenuItemCmdModifiers);
    const qint64 modifiers = modifiersRead.as<qint64>() ? *modifiersRead.as<qint64>() : 0;
    const QString character = readString(element, AXAttribute::MenuItemCmdChar);
    if (!character.isEmpty()) {
        return shortcutText(character, modifiers, options_.shortcutStyle);
    }
    const AttributeRead keyRead =
        accessibility_.copyAttributeValue(element, AXAttribute::MenuItemCmdVirtualKey);
    if (const qint64* key = keyRead.as<qint64>()) {
        return shortcutText(int(*key), modifiers, options_.shortcutStyle);
    }
    return std::nullopt;
}

QString AccessibilityService::readString(const ElementRef& element, AXAttribute attribute) {
    const AttributeRead read = accessibility_.copyAttributeValue(element, attribute);
    const QString* text = read.as<QString>();
    return text ? *text : QString();
}

}  // namespace cv
