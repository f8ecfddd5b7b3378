#pragma once

#include "support/ObservedProgram.h"
#include "support/ProgramUnderTest.h"

#include <QRegularExpression>

namespace cv::testing {

// The resident program with its panel's log on: each activation ("gesture at", on the monotonic clock),
// each panel opened with the application it is for, each painted list; and, when `withFrontmost`, each
// application the workspace learns is in front ("in front: NAME (pid N)").
class ObservedResident : public ObservedProgram {
public:
    explicit ObservedResident(bool withFrontmost = false)
        : ObservedProgram(programUnderTest(), environment(withFrontmost)) {}

    // The activations logged from line `line` on.
    qsizetype activationsSince(qsizetype line) const {
        qsizetype count = 0;
        for (qsizetype i = line; i < lines().size(); ++i) {
            count += lines()[i].contains(QStringLiteral("gesture at")) ? 1 : 0;
        }
        return count;
    }
    // Whether a panel for the application of process `application` opened after line `since`, waiting for it.
    bool panelOpenedFor(pid_t application, qsizetype since) {
        return waitForLine(
                   QRegularExpression(QStringLiteral("panel opened for .*\\(pid %1\\)").arg(application)),
                   since)
            .hasMatch();
    }
    // Whether the resident learnt after line `since` that the application of process `application` is in
    // front, waiting for it (with `withFrontmost`).
    bool learntInFront(pid_t application, qsizetype since = 0) {
        return waitForLine(QRegularExpression(QStringLiteral("in front: .*\\(pid %1\\)").arg(application)),
                           since)
            .hasMatch();
    }

private:
    static QProcessEnvironment environment(bool withFrontmost) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("QT_LOGGING_RULES"),
            withFrontmost
                ? QStringLiteral("cindervault.panel.debug=true;cindervault.accessibility.debug=true")
                : QStringLiteral("cindervault.panel.debug=true"));
        return environment;
    }
};

}  // namespace cv::testing
