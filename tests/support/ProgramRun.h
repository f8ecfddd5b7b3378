#pragma once

#include <QString>
#include <QStringList>

namespace cv::testing {

// One run of a program to its end: exit status (-1 when it crashed or did not end in 20 s), what it printed,
// and how long it took.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments);

}  // namespace cv::testing
