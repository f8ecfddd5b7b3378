#pragma once

#include "platform/Workspace.h"

#include <QByteArray>

#include <memory>

namespace cv {

class XcbConnection;
class X11Windows;
struct X11ClientWindow;
class X11FrontmostWatch;
class ApplicationNames;

// The workspace of an X11 session, over a connection of its own. The frontmost application is the owner
// (_NET_WM_PID) of the window manager's active window, or of the input focus when no window manager runs;
// it is identified as applicationIdentifierOf says (_GTK_APPLICATION_ID, the desktop entry, the WM_CLASS
// class, the program), and named as the hook below names it, else by the WM_CLASS class. Without a reachable
// display, or once the server is gone, every query answers none and activate does nothing. Construct and
// destroy on the main thread; its events are handled there.
class X11Workspace : public Workspace {
public:
    using NameForPid = std::function<std::optional<QString>(pid_t)>;

    // Connects to `displayName`, or to $DISPLAY when it is empty.
    explicit X11Workspace(const QByteArray& displayName = {});
    ~X11Workspace() override;

    bool connected() const { return connection_ != nullptr; }

    std::optional<RunningApplication> frontmostApplication() override;
    void activate(const RunningApplication& app) override;
    void setActivationObserver(std::function<void(const RunningApplication&)> observer) override;
    enum class Naming {
        Ask,          // the name hook names the application (it may ask the application)
        WindowsOnly,  // named by its windows alone: nothing is asked of the application
    };
    // The application of a process as its windows name it; none when it shows no window.
    std::optional<RunningApplication> applicationWithProcess(pid_t pid, Naming naming = Naming::Ask) const;
    // Asked first for an application's localized name (the accessibility name); none falls back to the
    // WM_CLASS class. The hook may block: it is never called on the main thread, which is answered from the
    // names known so far (an application coming to the front is looked up in the background, and the
    // activation observer hears of it again once its name is known). This program itself is never asked.
    void setNameForPid(NameForPid nameForPid);

private:
    std::optional<RunningApplication> lookUpFrontmost() const;
    RunningApplication applicationOf(const X11ClientWindow& client, Naming naming = Naming::Ask) const;
    void frontmostMayHaveChanged();
    void nameResolved(pid_t pid);

    std::unique_ptr<XcbConnection> connection_;
    std::unique_ptr<X11Windows> windows_;
    std::unique_ptr<X11FrontmostWatch> watch_;

    std::unique_ptr<ApplicationNames> names_;

    // Main thread only.
    std::function<void(const RunningApplication&)> observer_;
    pid_t lastReported_ = 0;
};

}  // namespace cv
