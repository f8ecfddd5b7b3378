#pragma once

#include "EnvelopeReader.h"
#include "support/LoopbackHttpServer.h"
#include "support/SymbolicatedStack.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace cv::testing {

// A state folder, a home folder and a loopback service for runs of the crash report helper. The home folder
// holds the helper's build folder, so the helper's own path is one that reports must not reveal.
class CrashReportFixture {
public:
    struct Run {
        QProcess::ExitStatus status = QProcess::NormalExit;
        int exitCode = -1;
        QByteArray standardError;
        bool crashed() const { return status == QProcess::CrashExit || exitCode != 0; }
    };

    CrashReportFixture()
        : home_(QFileInfo(QStringLiteral(CINDERVAULT_CRASH_REPORT_HELPER)).absolutePath() +
                QStringLiteral("/..")) {}

    QString home() const { return QDir(home_).canonicalPath(); }
    QString stateFolder() const { return state_.path(); }
    QString crashFolder() const { return state_.path() + QStringLiteral("/cindervault/crashes"); }
    QString spoolFolder() const { return state_.path() + QStringLiteral("/cindervault/crash-reports"); }
    QString envelopePath() const { return QStringLiteral("/base/api/42/envelope/"); }
    QString dsn() const {
        return QStringLiteral("http://publickey@127.0.0.1:%1/base/42").arg(server.url({}).port());
    }
    // A key whose port nothing listens on.
    static QString offlineDsn() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(port);
    }

    // Runs the helper to its end, serving the loopback service meanwhile.
    // `meanwhile` is called as the run goes on, from the event loop.
    Run run(const QStringList& arguments, const QString& dsn = {},
            const std::function<void()>& meanwhile = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder());
        environment.insert(QStringLiteral("CINDERVAULT_TEST_DSN"), dsn.isNull() ? this->dsn() : dsn);
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("cindervault.*.debug=true"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:"
                                          "handle_sigill=0:allow_user_segv_handler=1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CINDERVAULT_CRASH_REPORT_HELPER), arguments);
        Run result;
        if (!runToItsEnd(process, meanwhile, std::chrono::seconds(30))) {
            result.exitCode = -2;
            return result;
        }
        result.status = process.exitStatus();
        result.exitCode = process.exitCode();
        result.standardError = process.readAllStandardError();
        return result;
    }

    // The events of every request to the service so far, read as the service reads envelopes.
    QList<QJsonObject> events() const {
        QList<QJsonObject> all;
        for (const auto& request : server.requests()) {
            if (const auto envelope = Envelope::read(request.body)) {
                for (const auto& item : envelope->items) {
                    all.append(item.json());
                }
            }
        }
        return all;
    }

    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    LoopbackHttpServer server;

private:
    QTemporaryDir state_;
    QString home_;
};

}  // namespace cv::testing
