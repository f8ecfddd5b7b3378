#pragma once

#include "support/ObservedProgram.h"
#include "support/ProgramUnderTest.h"

#include <QRegularExpression>

namespace cv::testing {

// The resident program with its panel's log on: each activation ("gesture at", on the monotonic clock),
// each panel opened with the application it is for, each painted list.
class ObservedResident : public ObservedProgram {
public:
    ObservedResident() : ObservedProgram(programUnderTest(), environment()) {}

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

private:
    static QProcessEnvironment environment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("cindervault.panel.debug=true"));
        return environment;
    }
};

}  // namespace cv::testing
