#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include <sys/types.h>

namespace cv::dbusmenu {

// A menu an application exports over com.canonical.dbusmenu: the unique name of the connection that
// serves it, whose process was checked, and its object path.
struct MenuAddress {
    QString service;
    QString path;

    friend bool operator==(const MenuAddress&, const MenuAddress&) = default;
};

// What the menu registrar (com.canonical.AppMenu.Registrar) says about whose menus are where. Nothing it
// says is taken on trust: every service it names is checked on the bus to be owned by the process it is
// taken for (GetConnectionUnixProcessID of its unique name, which no other process can take over). No call
// starts a registrar. Blocks on the bus: not on the main thread.
class RegistrarClient {
public:
    struct Limits {
        std::chrono::milliseconds callTimeout{1500};
        int maximumRegistrations = 256;  // of the registrar's list, the ones looked at
    };

    RegistrarClient(QDBusConnection bus, Limits limits) : bus_(std::move(bus)), limits_(limits) {}

    // The menu the registrar names for `window` (the one the process shows on top), where the process
    // owns it; none where it names none or another's. NoValue where no registrar runs.
    std::variant<std::optional<MenuAddress>, AXError> menuOfWindow(pid_t pid, quint32 window);
    // The menus the registrar lists that the process owns, in its order. NoValue where no registrar runs;
    // CannotComplete where it does not answer.
    std::variant<QList<MenuAddress>, AXError> listedMenusOf(pid_t pid);
    // The processes whose menus the registrar lists, each once; empty where none runs.
    QList<pid_t> processes();

private:
    struct Registration {
        quint32 window = 0;
        QString service;
        QString path;
    };

    // The registrar's list; none (with why in `failure`) when none runs or it does not answer.
    std::optional<QList<Registration>> registrations(AXError& failure);
    // Those of `registrations` whose service `pid` owns, by unique name, each once.
    QList<MenuAddress> ownedBy(pid_t pid, const QList<Registration>& registrations);
    // The unique name and process of each of `services` (none where nobody owns it), asked together.
    QList<std::optional<std::pair<QString, pid_t>>> owners(const QStringList& services);

    QDBusConnection bus_;
    const Limits limits_;
};

}  // namespace cv::dbusmenu
