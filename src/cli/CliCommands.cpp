#include "cli/CliCommands.h"

#include "cli/MenuItemFormat.h"
#include "menu/MenuItemPress.h"
#include "search/Ranking.h"

namespace cv::cli {

namespace {

bool matchesName(const RunningApplication& app, const QString& name) {
    return app.localizedName.value_or(QString()).compare(name, Qt::CaseInsensitive) == 0 ||
           app.bundleIdentifier.value_or(QString()).compare(name, Qt::CaseInsensitive) == 0;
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

int menus(const Options& options, CliServices& services, const RunningApplication& app, QTextStream& out) {
    const QList<MenuItem> items = services.menus.getMenuItems(app);
    print(printed(items), options.json, out);
    return ExitCode::success;
}

int search(const Options& options, CliServices& services, const RunningApplication& app, QTextStream& out) {
    const PreparedMenu menu(services.menus.getMenuItems(app));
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
    const QList<MenuItem> items = services.menus.getMenuItems(app);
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
    services.onMain([&] { recordPress(*found, outcome, services.usage); });
    switch (outcome) {
        case PressOutcome::Pressed:
            return ExitCode::success;
        case PressOutcome::PressedWhileDisabled:
            err << QStringLiteral("cindervault: \"%1\" is disabled; it was pressed but may do nothing\n")
                       .arg(found->pathKey());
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
    const QList<RunningApplication> applications = services.readableApplications();
    for (const RunningApplication& app : applications) {
        if ((options.pid && app.processIdentifier == *options.pid) ||
            (options.appName && matchesName(app, *options.appName))) {
            return app;
        }
    }
    err << (options.pid ? QStringLiteral("cindervault: no accessible application with process id %1\n")
                              .arg(*options.pid)
                        : QStringLiteral("cindervault: no accessible application named \"%1\"\n")
                              .arg(*options.appName));
    return ExitCode::noSuchApplication;
}

int runCommand(const Options& options, CliServices& services, QTextStream& out, QTextStream& err) {
    if (!services.accessibility.isProcessTrusted()) {
        err << QStringLiteral(
            "cindervault: the accessibility bus is not available (run \"cindervault doctor\" to see why)\n");
        return ExitCode::accessibilityUnavailable;
    }
    const std::variant<RunningApplication, int> target = targetApplication(options, services, err);
    if (const int* code = std::get_if<int>(&target)) {
        return *code;
    }
    const RunningApplication& app = std::get<RunningApplication>(target);
    switch (options.command) {
        case Command::Menus:
            return menus(options, services, app, out);
        case Command::Search:
            return search(options, services, app, out);
        case Command::Run:
            return run(options, services, app, err);
        default:
            return ExitCode::usageError;
    }
}

}  // namespace cv::cli
