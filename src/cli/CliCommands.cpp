#include "cli/CliCommands.h"

#include "cli/MenuItemFormat.h"
#include "menu/MenuItemPress.h"
#include "search/Ranking.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace cv::cli {

namespace {

enum class Match { Whole, Word };

// Whether `name` is one of the candidate's names, or (Word) one word of its process's names and window
// class ("libreoffice" of "libreoffice-writer", "jedit" of "org-gjt-sp-jedit-jEdit").
bool matchesName(const ApplicationCandidate& candidate, const QString& name, Match match) {
    const auto same = [&name](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    if (match == Match::Word) {
        static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
        return std::any_of(candidate.otherNames.begin(), candidate.otherNames.end(),
                           [&](const QString& other) {
                               const QStringList words = other.split(separators, Qt::SkipEmptyParts);
                               return std::any_of(words.begin(), words.end(), same);
                           });
    }
    return same(candidate.app.localizedName.value_or(QString())) ||
           same(candidate.app.bundleIdentifier.value_or(QString())) ||
           std::any_of(candidate.otherNames.begin(), candidate.otherNames.end(), same);
}

// The candidate --pid or --app names: a whole name before a word of one.
const ApplicationCandidate* findCandidate(const QList<ApplicationCandidate>& candidates,
                                          const Options& options) {
    for (const Match match : {Match::Whole, Match::Word}) {
        const auto found =
            std::find_if(candidates.begin(), candidates.end(), [&](const ApplicationCandidate& c) {
                return (options.pid && c.app.processIdentifier == *options.pid) ||
                       (options.appName && matchesName(c, *options.appName, match));
            });
        if (found != candidates.end()) {
            return &*found;
        }
    }
    return nullptr;
}

// The exit status of a read that did not give the whole menu, after saying why on standard error; none
// when the items are to be printed (a read cut short still prints what it got, with a warning).
std::optional<int> reportRead(const MenuRead& read, QTextStream& err) {
    const QString why = describeMenuRead(read);
    if (!why.isEmpty()) {
        err << QStringLiteral("cindervault: %1\n").arg(why);
    }
    switch (read.status) {
        case MenuReadStatus::Complete:
        case MenuReadStatus::Partial:
            return std::nullopt;
        case MenuReadStatus::Unavailable:
            return ExitCode::accessibilityUnavailable;
        case MenuReadStatus::NoApplication:
        case MenuReadStatus::NotRegistered:
            return ExitCode::noSuchApplication;
        case MenuReadStatus::NotAnswering:
            return ExitCode::notAnswering;
        case MenuReadStatus::NoMenuBar:
        case MenuReadStatus::MenusNotFilled:
            return ExitCode::noMenus;
    }
    return std::nullopt;
}

QList<PrintedItem> printed(const QList<MenuItem>& items) {
    QList<PrintedItem> list;
    for (const MenuItem& item : items) {
        list.append({&item, std::nullopt});
    }
    return list;
}

void print(const QList<PrintedItem>& items, bool json, QTextStream& out) {
    if (json) {
        out << QString::fromUtf8(formatJson(items));
    } else {
        out << formatLines(items);
    }
}

int menus(const Options& options, CliServices& services, const RunningApplication& app, QTextStream& out,
          QTextStream& err) {
    const MenuRead read = services.menus.readMenuItems(app);
    if (const std::optional<int> code = reportRead(read, err)) {
        return *code;
    }
    print(printed(read.items), options.json, out);
    return ExitCode::success;
}

int search(const Options& options, CliServices& services, const RunningApplication& app, QTextStream& out,
           QTextStream& err) {
    MenuRead read = services.menus.readMenuItems(app);
    if (const std::optional<int> code = reportRead(read, err)) {
        return *code;
    }
    const PreparedMenu menu(std::move(read.items));
    UsageTracker::Counts usage;
    services.onMain([&] { usage = services.usage.usageData(); });
    QList<PrintedItem> results;
    for (const RankedResult& result : menu.rank(options.argument, usage)) {
        if (options.limit && results.size() >= *options.limit) {
            break;
        }
        results.append({result.item, result.score});
    }
    print(results, options.json, out);
    return ExitCode::success;
}

int run(const Options& options, CliServices& services, const RunningApplication& app, QTextStream& err) {
    const MenuRead read = services.menus.readMenuItems(app);
    if (const std::optional<int> code = reportRead(read, err)) {
        return *code;
    }
    const QList<MenuItem>& items = read.items;
    const QString wanted = normalizedPathKey(options.argument);
    const auto found = std::find_if(items.begin(), items.end(), [&](const MenuItem& item) {
        return item.pathKey() == options.argument || normalizedPathKey(item.pathKey()) == wanted;
    });
    if (found == items.end()) {
        err << QStringLiteral("cindervault: no menu item \"%1\" in %2\n")
                   .arg(options.argument, app.localizedName.value_or(QStringLiteral("the application")));
        return ExitCode::noSuchItem;
    }
    // The same press as the panel's: enabled read again now, pressed, and counted when it went through.
    const PressOutcome outcome = pressMenuItemElement(*found, services.accessibility);
    bool counted = false;
    services.onMain([&] { counted = recordPress(*found, outcome, services.usage); });
    // This process ends soon: the count is in the file before the run says it succeeded.
    const std::optional<QString> unsaved = counted ? services.savePreferences() : std::nullopt;
    // The application may still be running the item in a window it opened: this process ends only once the
    // press is done with it.
    if (services.accessibility.pressesOutstanding()) {
        err << QStringLiteral("cindervault: \"%1\" opened a window; waiting for it to close\n")
                   .arg(found->pathKey());
        err.flush();
        services.accessibility.finishPresses();
    }
    switch (outcome) {
        case PressOutcome::Pressed:
            if (unsaved) {
                err << QStringLiteral("cindervault: the count of \"%1\" could not be saved: %2\n")
                           .arg(found->pathKey(), *unsaved);
                return ExitCode::countNotSaved;
            }
            return ExitCode::success;
        case PressOutcome::Disabled:
            err << QStringLiteral("cindervault: \"%1\" is disabled; it was not run\n").arg(found->pathKey());
            return ExitCode::noSuchItem;
        default:
            err << QStringLiteral("cindervault: \"%1\" could not be pressed\n").arg(found->pathKey());
            return ExitCode::noSuchItem;
    }
}

}  // namespace

std::variant<RunningApplication, int> targetApplication(const Options& options, CliServices& services,
                                                        QTextStream& err) {
    if (!options.appName && !options.pid) {
        if (std::optional<RunningApplication> front = services.workspace.frontmostApplication()) {
            return *front;
        }
        err << QStringLiteral("cindervault: no application is in front (is a display there? try --app)\n");
        return ExitCode::noSuchApplication;
    }
    // Processes and windows name most applications; only a name they do not know is asked of the
    // applications themselves, all at once.
    const QList<ApplicationCandidate> known =
        services.readableApplications(CliServices::Naming::WithoutAsking);
    const ApplicationCandidate* found = findCandidate(known, options);
    QList<ApplicationCandidate> asked;
    if (!found && options.appName) {
        asked = services.readableApplications(CliServices::Naming::AskEach);
        found = findCandidate(asked, options);
    }
    if (found) {
        return services.namedApplication(found->app.processIdentifier);
    }
    // A process the accessibility bus does not know may still export its menus another way.
    if (options.pid && services.menus.hasOtherSources() && *options.pid > 0 &&
        (::kill(*options.pid, 0) == 0 || errno == EPERM)) {
        return services.namedApplication(*options.pid);
    }
    if (known.isEmpty()) {
        err << QStringLiteral("cindervault: no application is registered on the accessibility bus\n");
    } else if (options.pid) {
        err << QStringLiteral("cindervault: process %1 is not an application on the accessibility bus\n")
                   .arg(*options.pid);
    } else {
        err << QStringLiteral("cindervault: no application named \"%1\" on the accessibility bus\n")
                   .arg(*options.appName);
    }
    return ExitCode::noSuchApplication;
}

int runCommand(const Options& options, CliServices& services, QTextStream& out, QTextStream& err) {
    // Without the accessibility bus, the other sources may still read the application named or in front; the
    // read says so when none has its menus.
    if (!services.accessibility.isProcessTrusted() && !services.menus.hasOtherSources()) {
        err << QStringLiteral("cindervault: %1 (run \"cindervault doctor\" to see why)\n")
                   .arg(services.unavailableReason());
        return ExitCode::accessibilityUnavailable;
    }
    const std::variant<RunningApplication, int> target = targetApplication(options, services, err);
    if (const int* code = std::get_if<int>(&target)) {
        return *code;
    }
    const RunningApplication& app = std::get<RunningApplication>(target);
    switch (options.command) {
        case Command::Menus:
            return menus(options, services, app, out, err);
        case Command::Search:
            return search(options, services, app, out, err);
        case Command::Run:
            return run(options, services, app, err);
        default:
            return ExitCode::usageError;
    }
}

}  // namespace cv::cli
