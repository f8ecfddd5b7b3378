#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace cv::testing {

// A real application started for a test in the current (headless) session, stopped when this goes.
class LaunchedApplication {
public:
    LaunchedApplication(const QString& program, const QStringList& arguments = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~LaunchedApplication();
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    pid_t pid() const { return pid_t(process_.processId()); }
    bool isRunning() const { return process_.state() == QProcess::Running; }
    // Runs the event loop until `condition` holds; false on timeout.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QProcess& process() { return process_; }
    // Runs a command to its end while the event loop runs (so that what it causes arrives as it happens);
    // true when it exited with status 0 within `timeout`.
    static bool runToEnd(const QString& program, const QStringList& arguments,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs `xdotool ARGUMENTS` (a shell's words) to its end while the event loop runs, so that what it
    // causes keeps arriving; false, with a warning, when it failed.
    static bool xdotool(const QString& arguments);
    // Waits until the application's first line on standard output is "ready" (what the fixtures print once
    // their window is shown); false, with a warning of what it said instead, on another line or none.
    bool waitUntilReady();
    // Activates the application's first visible window and waits until the window manager has it in front.
    bool bringToFront();

private:
    QProcess process_;
};

}  // namespace cv::testing
