#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <sys/types.h>

namespace cv::testing {

// A program whose standard error is kept line by line, to wait for what it says (and passed on to the
// test's own standard error for the log). Ended when this goes (woken first, should a test have stopped it).
class ObservedProgram {
public:
    ObservedProgram(const QString& program, const QProcessEnvironment& environment,
                    const QStringList& arguments = {});
    ~ObservedProgram();
    ObservedProgram(const ObservedProgram&) = delete;
    ObservedProgram& operator=(const ObservedProgram&) = delete;

    // Runs the event loop until a line after line `from` matches; the match, or an invalid one after 15 s.
    QRegularExpressionMatch waitForLine(const QRegularExpression& pattern, qsizetype from = 0);
    // Whether a line containing `text` came, waiting for it as above.
    bool waitToSay(const QString& text);
    qsizetype lineCount() const { return lines_.size(); }
    // The lines said so far (those read by the last wait).
    const QStringList& lines() const { return lines_; }

    bool isRunning() const { return process_.state() == QProcess::Running; }
    pid_t pid() const { return pid_t(process_.processId()); }
    QProcess& process() { return process_; }

private:
    void takeLines();

    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
};

}  // namespace cv::testing
