#pragma once

// Header only: CINDERVAULT_SYMBOLICATE is defined for the tests that read reports back.
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>

namespace cv::testing {

// Runs the started `process` to its end with the event loop running (so that servers of the test answer it),
// calling `meanwhile` as it goes; false, the process killed, when it did not end within `timeout`.
inline bool runToItsEnd(QProcess& process, const std::function<void()>& meanwhile = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const bool ended =
        process.waitForStarted(10'000) && QTest::qWaitFor(
                                              [&] {
                                                  if (meanwhile) {
                                                      meanwhile();
                                                  }
                                                  return process.state() == QProcess::NotRunning;
                                              },
                                              int(timeout.count()));
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return ended;
}

// A report read back into functions by scripts/symbolicate, as a maintainer reads one.
struct SymbolicatedStack {
    struct Frame {
        QString function;  // qualified, without its parameters and without "(anonymous namespace)::"
        QString module;    // the file's name
        bool inlined = false;
    };

    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QList<Frame> frames;  // innermost first, an inlined function before the one it was inlined into

    // The functions of the frames in `module`, innermost first.
    QStringList functionsIn(const QString& module) const {
        QStringList functions;
        for (const Frame& frame : frames) {
            if (frame.module == module) {
                functions << frame.function;
            }
        }
        return functions;
    }
    QString describe() const { return QString::fromUtf8(output + errors); }

    // Runs scripts/symbolicate REPORT with `arguments` in `environment`.
    static SymbolicatedStack of(const QString& report, const QStringList& arguments,
                                const QProcessEnvironment& environment) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CINDERVAULT_SYMBOLICATE), arguments + QStringList{report});
        SymbolicatedStack stack;
        if (!runToItsEnd(process)) {
            return stack;
        }
        stack.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        stack.output = process.readAllStandardOutput();
        stack.errors = process.readAllStandardError();
        // "#N  ADDRESS in FUNCTION [at FILE:LINE] [[inlined]] (MODULE+OFFSET)"
        static const QRegularExpression frameLine(QStringLiteral(
            R"(^#\d+\s+0x[0-9a-f]+ in (.+?)(?: at \S+)?( \[inlined\])? \((.+)\+0x[0-9a-f]+\)$)"));
        for (const QString& line : QString::fromUtf8(stack.output).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = frameLine.match(line);
            if (match.hasMatch()) {
                QString function = match.captured(1).remove(QStringLiteral("(anonymous namespace)::"));
                function = function.left(function.indexOf(QLatin1Char('(')));
                stack.frames.append({function, match.captured(3), match.hasCaptured(2)});
            }
        }
        return stack;
    }
};

}  // namespace cv::testing
