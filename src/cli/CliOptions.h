#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include <sys/types.h>

namespace cv::cli {

enum ExitCode : int {
    success = 0,
    noSuchItem = 1,
    accessibilityUnavailable = 2,
    noSuchApplication = 3,  // none in front, none of that name or process, or not on the accessibility bus
    notAnswering = 4,       // the application does not answer (stopped, or busy in a modal dialog)
    noMenus = 5,            // no menu bar, or menus that are filled only once the user opens them
    noResident = 6,         // toggle: no resident program runs in this session, or it did not answer
    countNotSaved = 7,      // run: the item ran, but its count could not be saved in the preferences
    noDisplay = 8,          // the resident: no display to show its windows on
    usageError = 64,
};

enum class Command { Menus, Search, Run, Toggle, Doctor, Help, Version, Resident };

struct Options {
    Command command = Command::Resident;
    std::optional<QString> appName;  // --app
    std::optional<pid_t> pid;        // --pid
    bool json = false;
    std::optional<int> limit;  // --limit, search only
    QString argument;          // the query of search, the path of run
};

struct UsageError {
    QString message;
};

// Parses the arguments after the program name.
std::variant<Options, UsageError> parseOptions(const QStringList& arguments);

QString usageText();

}  // namespace cv::cli
