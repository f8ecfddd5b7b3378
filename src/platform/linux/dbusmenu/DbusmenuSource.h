#pragma once

#include "platform/MenuSource.h"
#include "platform/linux/dbusmenu/RegistrarClient.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace cv {

// The menus an application hands a desktop's global menu: com.canonical.dbusmenu, found through the menu
// registrar (com.canonical.AppMenu.Registrar, which KDE Plasma's global menu and the GTK application-menu
// module run). Where none runs, this source has nothing: it never becomes one (a registrar changes how every
// application that starts afterwards draws its menus, they hide their own menu bars), nor starts one by bus
// activation.
//
// The application's menu is the one the registrar names for the window the process shows on top (when
// `topWindowOf` can tell it: X11, XWayland), else the first among the menus it lists whose service the
// process owns. Every service the registrar names is checked on the session bus to be the process's own
// (GetConnectionUnixProcessID), so that no registrar or other peer can pass another process's menus off as
// this one's; the calls then go to that connection's unique name, which no other process can take over.
//
// A read asks for the whole layout, then tells the application that every submenu the user can open is
// about to be shown (AboutToShowGroup, else AboutToShow one by one), as a desktop does before it shows one,
// and reads again, for a few rounds while that reveals submenus not yet shown: what is read is what the user
// would see on opening each menu. Menus still empty after that may be filled later or on a real opening: the
// tree then says that menus fill on opening, so that they are counted as not filled. Everything is bounded:
// each call's wait, the whole read's, the nodes and the depth taken of an answer, the rounds.
//
// Safe to call from any thread; blocks on the session bus and the application: never on the main thread.
class DbusmenuSource : public MenuSource {
public:
    // The X11 window of a process that the user sees on top; none where it cannot tell.
    using TopWindowOf = std::function<std::optional<quint32>(pid_t)>;

    struct Limits {
        std::chrono::milliseconds callTimeout{1500};   // each call to the application or the registrar
        std::chrono::milliseconds readDeadline{4000};  // the whole read, every round
        int maximumNodes = 20000;                      // nodes taken of one layout answer
        int maximumDepth = 32;                         // levels taken of a layout
        int maximumRounds = 3;                         // rounds of showing submenus and reading again
        int maximumSubmenus = 2000;                    // submenus shown a round
        int maximumRegistrations = 256;                // of the registrar's list, the ones looked at
        int maximumCandidates = 4;                     // menus of the process read before giving up
    };

    explicit DbusmenuSource(TopWindowOf topWindowOf = {})
        : DbusmenuSource(std::move(topWindowOf), Limits{}) {}
    DbusmenuSource(TopWindowOf topWindowOf, Limits limits);

    QString name() const override { return QStringLiteral("dbusmenu"); }
    // NoValue: no registrar runs, or it lists no menu of the process; CannotComplete: the application (or
    // the registrar) did not answer in time.
    std::variant<MenuTree, AXError> readMenuTree(const RunningApplication& app) override;

    // The processes whose menus the registrar lists, owners checked, each once; empty where no registrar
    // runs. Blocks.
    QList<pid_t> registeredProcesses();

private:
    // The connection of every call, a session-bus connection of its own; none without a session bus.
    std::optional<QDBusConnection> connection() const;
    dbusmenu::RegistrarClient registrar(QDBusConnection& bus) const;
    std::variant<MenuTree, AXError> readMenu(QDBusConnection& bus, const dbusmenu::MenuAddress& menu) const;

    const TopWindowOf topWindowOf_;
    const Limits limits_;
    const QString connectionName_;
};

}  // namespace cv
