#pragma once

#include "platform/MenuSource.h"
#include "platform/linux/menumodel/GtkActionElement.h"
#include "platform/linux/menumodel/GtkMenuAddress.h"
#include "platform/linux/menumodel/GtkMenuModel.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>

#include <chrono>

namespace cv {

// The menus a GTK application exports on the session bus (org.gtk.Menus, its actions on org.gtk.Actions):
// every GtkApplication's menu bar, and LibreOffice's under its gtk3 plugin, whole, before any menu is opened.
//
// Where the model is: what the application's window says (on X11, through `windowLookup`), else, for a
// process with no window there (a native Wayland client), a search of the session bus for its connections
// (see gtkmenu::findOnBus). Either way the bus name must belong to the application's process: a window can
// name any connection, and another process's menus are never read for it.
//
// A read subscribes to the menu bar's groups (Start), following its submenus and sections group by group,
// one round trip a level, while DescribeAll tells the actions of the application ("app.") and of the window
// ("win."); it ends its subscriptions (End) before it returns. It is bounded in time, in calls, in items
// and in depth, so a broken or hostile application costs at most `Limits::readTime`.
class GtkMenuModelSource : public MenuSource {
public:
    struct Limits {
        std::chrono::milliseconds callTimeout{1500};
        std::chrono::milliseconds readTime{3000};  // the whole read, finding the model included
        int maximumRounds = 24;                    // Start calls: levels of submenus
        qsizetype maximumGroups = 2048;
        qsizetype maximumItems = 50000;  // items of the model as exported (before duplicates)
        qsizetype maximumActions = 50000;
        // A process whose model a search of the bus did not find is searched again only after this: a
        // search costs a few round trips, and a short wait for each connection that answers nothing, on
        // every read of an application that exports no model (any non-GTK Wayland client).
        std::chrono::milliseconds searchAgainAfter{10000};
        gtkmenu::TreeLimits tree = {};
        gtkmenu::GtkActionElement::Timing press = {};
    };

    explicit GtkMenuModelSource(gtkmenu::GtkWindowMenuLookup windowLookup = {});
    GtkMenuModelSource(gtkmenu::GtkWindowMenuLookup windowLookup, Limits limits);

    QString name() const override { return QStringLiteral("gtk"); }
    std::variant<MenuTree, AXError> readMenuTree(const RunningApplication& app) override;

    // Where the application's model is, checked against its process; none when it exports none (or the
    // bus does not say in time). Blocks.
    std::optional<gtkmenu::GtkMenuAddress> addressOf(const RunningApplication& app);

private:
    // The address, and whether it was remembered from an earlier search of the bus.
    std::optional<gtkmenu::GtkMenuAddress> locate(const RunningApplication& app,
                                                  const QDeadlineTimer& deadline, bool& remembered);
    void forget(pid_t pid);
    std::variant<MenuTree, AXError> readAt(const gtkmenu::GtkMenuAddress& address,
                                           const RunningApplication& app, const QDeadlineTimer& deadline);

    gtkmenu::GtkWindowMenuLookup windowLookup_;
    const Limits limits_;
    QMutex mutex_;
    // Where a search of the bus found a process's model: searched once per process, while it serves.
    QHash<pid_t, gtkmenu::GtkMenuAddress> foundOnBus_;
    // Processes a search found no model of, until when they are not searched again.
    QHash<pid_t, QDeadlineTimer> notFoundOnBus_;
};

}  // namespace cv
