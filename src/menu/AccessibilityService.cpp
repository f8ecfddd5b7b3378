#include "menu/AccessibilityService.h"

#include "menu/AttributeMenuTree.h"
#include "menu/MenuTreeItems.h"

namespace cv {

AccessibilityService::AccessibilityService(Accessibility& accessibility, Workspace& workspace,
                                           const Clock& clock, Options options)
    : accessibility_(accessibility), workspace_(workspace), clock_(clock), options_(options) {}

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
        const std::variant<MenuTree, AXError> treeRead = readMenuTree(appElement);
        if (const AXError* error = std::get_if<AXError>(&treeRead)) {
            switch (*error) {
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
        MenuTreeItems read = MenuTreeItems::of(std::get<MenuTree>(treeRead), *app,
                                               {options_.leadingEntriesToSkip, options_.shortcutStyle});
        result.status = read.status;
        result.items = std::move(read.items);
        result.unfilledMenus = read.unfilledMenus;
        result.filling = read.filling;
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
