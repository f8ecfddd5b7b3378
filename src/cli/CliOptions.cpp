#include "cli/CliOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>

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
        "An option's value follows it or an equals sign (--app=NAME); -- ends the options, for a QUERY or\n"
        "PATH that begins with a dash.\n"
        "\n"
        "Exit status: 0 success, 1 no such item, 2 accessibility unavailable, 3 no such application,\n"
        "4 the application is not answering, 5 no menus to read, 6 no resident program to toggle (none\n"
        "runs in this session, or it did not answer), 7 the item ran but its count could not be saved,\n"
        "8 no display for the resident program, 64 usage error. A read that was cut short prints what it\n"
        "got and says so on standard error (also with --json).\n");
}

std::variant<Options, UsageError> parseOptions(const QStringList& arguments) {
    // As GNU and Qt programs take them: "--app NAME" or "--app=NAME", options anywhere, "--" ending them.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption app(QStringLiteral("app"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption pid(QStringLiteral("pid"), QString(), QStringLiteral("PID"));
    const QCommandLineOption limit(QStringLiteral("limit"), QString(), QStringLiteral("N"));
    parser.addOptions({help, version, json, app, pid, limit});
    const QHash<QString, QString> missingValue{
        {QStringLiteral("app"), QStringLiteral("--app needs an application name")},
        {QStringLiteral("pid"), QStringLiteral("--pid needs a process id")},
        {QStringLiteral("limit"), QStringLiteral("--limit needs a number of results")},
    };
    Options options;
    if (!parser.parse(QStringList{QStringLiteral("cindervault")} + arguments)) {
        if (parser.isSet(help)) {
            options.command = Command::Help;
            return options;
        }
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
            const QString& name = unknown.first();
            return UsageError{
                QStringLiteral("unknown option %1%2").arg(name.size() == 1 ? u"-" : u"--", name)};
        }
        // The only other refusal: an option that takes a value given none, at the end.
        for (auto it = missingValue.cbegin(); it != missingValue.cend(); ++it) {
            if (parser.errorText().contains(QStringLiteral("'--%1'").arg(it.key()))) {
                return UsageError{it.value()};
            }
        }
        return UsageError{parser.errorText()};
    }
    if (parser.isSet(help)) {
        options.command = Command::Help;
        return options;
    }
    if (parser.isSet(version)) {
        options.command = Command::Version;
        return options;
    }
    options.json = parser.isSet(json);
    if (parser.isSet(app)) {
        options.appName = parser.value(app);
        if (options.appName->isEmpty()) {
            return UsageError{missingValue.value(QStringLiteral("app"))};
        }
    }
    if (parser.isSet(pid)) {
        options.pid = processId(parser.value(pid));
        if (!options.pid) {
            return UsageError{missingValue.value(QStringLiteral("pid"))};
        }
    }
    if (parser.isSet(limit)) {
        bool ok = false;
        const int count = parser.value(limit).toInt(&ok);
        if (!ok || count < 0) {
            return UsageError{missingValue.value(QStringLiteral("limit"))};
        }
        options.limit = count;
    }
    QStringList positional = parser.positionalArguments();
    const CommandEntry* entry = nullptr;
    if (!positional.isEmpty()) {
        const QString name = positional.takeFirst();
        for (const CommandEntry& candidate : commands) {
            if (name == QLatin1String(candidate.name)) {
                entry = &candidate;
            }
        }
        if (!entry) {
            return UsageError{QStringLiteral("unknown command %1").arg(name)};
        }
        options.command = entry->command;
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
