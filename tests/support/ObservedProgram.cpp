#include "support/ObservedProgram.h"

#include "support/LaunchedApplication.h"

#include <csignal>
#include <cstdio>

namespace cv::testing {

ObservedProgram::ObservedProgram(const QString& program, const QProcessEnvironment& environment,
                                 const QStringList& arguments) {
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { takeLines(); });
    process_.start(program, arguments);
    process_.waitForStarted(5000);
}

ObservedProgram::~ObservedProgram() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(pid(), SIGCONT);
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QRegularExpressionMatch ObservedProgram::waitForLine(const QRegularExpression& pattern, qsizetype from) {
    QRegularExpressionMatch found;
    LaunchedApplication::waitFor(
        [&] {
            takeLines();
            for (qsizetype i = from; i < lines_.size(); ++i) {
                if (const QRegularExpressionMatch match = pattern.match(lines_[i]); match.hasMatch()) {
                    found = match;
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(15));
    return found;
}

bool ObservedProgram::waitToSay(const QString& text) {
    return waitForLine(QRegularExpression(QRegularExpression::escape(text))).hasMatch();
}

void ObservedProgram::takeLines() {
    buffer_ += process_.readAllStandardError();
    qsizetype end;
    while ((end = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(end);
        std::fprintf(stderr, "[%s] %s\n", qPrintable(process_.program().section(QLatin1Char('/'), -1)),
                     line.constData());
        lines_.append(QString::fromUtf8(line));
        buffer_.remove(0, end + 1);
    }
}

}  // namespace cv::testing
