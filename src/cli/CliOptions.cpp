#include "cli/CliOptions.h"

#include <limits>

namespace cv::cli {

namespace {

struct CommandEntry {
    const char* name;
    Command command;
    bool takesArgument;
    bool takesTarget;
};

const CommandEntry commands[] = {
    {"menus", Command::Menus, false, true},    {"search", Command::Search, true, true},
    {"run", Command::Run, true, true},         {"toggle", Command::Toggle, false, false},
    {"doctor", Command::Doctor, false, false}, {"help", Command::Help, false, false},
};

// A process id: a whole number from 1 to the largest pid_t. A wider value is refused, never narrowed to
// another process.
std::optional<pid_t> processId(const std::optional<QString>& text) {
    bool ok = false;
    const qlonglong value = text ? text->toLongLong(&ok) : 0;
    if (!ok || value <= 0 || value > std::numeric_limits<pid_t>::max()) {
        return std::nullopt;
    }
    return pid_t(value);
}

}  // namespace

QString usageText() {
    return QStringLiteral(
        "Usage: cindervault [COMMAND] [OPTIONS]\n"
        "\n"
        "Without a command, starts the resident program (the panel opens on a double tap of Ctrl, or on\n"
        "toggle).\n"
        "\n"
        "Commands:\n"
        "  menus [--app NAME | --pid PID] [--json]\n"
        "        List the menu items of the application in front, or of the one named.\n"
        "  search QUERY [--app NAME | --pid PID] [--limit N] [--json]\n"
        "        Rank the menu items against QUERY, as the panel does, with their scores.\n"
        "  run PATH [--app NAME | --pid PID]\n"
        "        Run the menu item whose path is PATH, e.g. \"File → Save\" (\" > \" also separates).\n"
        "  toggle\n"
        "        Ask the resident program to open the panel for the application in front, or to close\n"
        "        it when it is open: what the gesture does. Bind it to a key in the desktop's keyboard\n"
        "        settings where the gesture cannot be watched (Wayland; see doctor).\n"
        "  doctor\n"
        "        Check what the program needs from the desktop, and say how to fix what is missing.\n"
        "\n"
        "Options:\n"
        "  --app NAME   the application by name, identifier, process name or window class\n"
        "               (case-insensitive)\n"
        "  --pid PID    the application by process id\n"
        "  --json       print a JSON array instead of lines\n"
        "  --limit N    print at most N results\n"
        "  -h, --help   print this help\n"
        "  --version    print the version\n"
        "\n"
        "Exit status: 0 success, 1 no such item, 2 accessibility unavailable, 3 no such application,\n"
        "4 the application is not answering, 5 no menus to read, 6 no resident program to toggle (none\n"
        "runs in this session, or it did not answer), 7 the item ran but its count could not be saved,\n"
        "64 usage error. A read that was cut short prints what it got and says so on standard error\n"
        "(also with --json).\n");
}

std::variant<Options, UsageError> parseOptions(const QStringList& arguments) {
    Options options;
    const CommandEntry* entry = nullptr;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            options.command = Command::Help;
            return options;
        }
        if (argument == QLatin1String("--version")) {
            options.command = Command::Version;
            return options;
        }
        if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--app")) {
            options.appName = value();
            if (!options.appName || options.appName->isEmpty()) {
                return UsageError{QStringLiteral("--app needs an application name")};
            }
        } else if (argument == QLatin1String("--pid")) {
            const std::optional<pid_t> pid = processId(value());
            if (!pid) {
                return UsageError{QStringLiteral("--pid needs a process id")};
            }
            options.pid = pid;
        } else if (argument == QLatin1String("--limit")) {
            const std::optional<QString> text = value();
            bool ok = false;
            const int limit = text ? text->toInt(&ok) : 0;
            if (!ok || limit < 0) {
                return UsageError{QStringLiteral("--limit needs a number of results")};
            }
            options.limit = limit;
        } else if (argument.startsWith(QLatin1String("--")) && argument != QLatin1String("--")) {
            return UsageError{QStringLiteral("unknown option %1").arg(argument)};
        } else if (!entry) {
            for (const CommandEntry& candidate : commands) {
                if (argument == QLatin1String(candidate.name)) {
                    entry = &candidate;
                }
            }
            if (!entry) {
                return UsageError{QStringLiteral("unknown command %1").arg(argument)};
            }
            options.command = entry->command;
        } else {
            positional << argument;
        }
    }
    if (!entry) {
        if (options.appName || options.pid || options.json || options.limit) {
            return UsageError{QStringLiteral("options need a command")};
        }
        return options;
    }
    if (entry->takesArgument != (positional.size() == 1) || positional.size() > 1) {
        return UsageError{entry->takesArgument
                              ? QStringLiteral("%1 needs one argument").arg(QLatin1String(entry->name))
                              : QStringLiteral("%1 takes no argument").arg(QLatin1String(entry->name))};
    }
    if (!entry->takesTarget && (options.appName || options.pid)) {
        return UsageError{QStringLiteral("%1 takes no --app or --pid").arg(QLatin1String(entry->name))};
    }
    if (options.appName && options.pid) {
        return UsageError{QStringLiteral("give --app or --pid, not both")};
    }
    if (options.limit && options.command != Command::Search) {
        return UsageError{QStringLiteral("--limit goes with search")};
    }
    if (options.json && (options.command == Command::Run || options.command == Command::Toggle)) {
        return UsageError{QStringLiteral("%1 takes no --json").arg(QLatin1String(entry->name))};
    }
    options.argument = positional.value(0);
    return options;
}

}  // namespace cv::cli
