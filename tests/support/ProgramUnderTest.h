#pragma once

// Header only: CINDERVAULT_CLI_PATH is defined for the end-to-end tests alone.
#include <QString>
#include <QtGlobal>

namespace cv::testing {

// The program the end-to-end tests drive: the one built with them, or an installed one named by
// CINDERVAULT_PROGRAM_UNDER_TEST (the package test runs them against the installed package).
inline QString programUnderTest() {
    const QString installed = qEnvironmentVariable("CINDERVAULT_PROGRAM_UNDER_TEST");
    return installed.isEmpty() ? QStringLiteral(CINDERVAULT_CLI_PATH) : installed;
}

}  // namespace cv::testing
