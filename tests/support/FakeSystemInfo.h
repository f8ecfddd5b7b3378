#pragma once

#include "platform/SystemInfo.h"

namespace cv::testing {

// System facts set by the test; the defaults describe a Debian 12.8 desktop in en_US.
class FakeSystemInfo : public SystemInfo {
public:
    std::optional<QString> appVersion() const override { return appVersionValue; }
    std::optional<QString> buildNumber() const override { return buildNumberValue; }
    QString osVersion() const override { return osVersionValue; }
    QString hardwareModel() const override { return hardwareModelValue; }
    QString localeIdentifier() const override { return localeIdentifierValue; }
    QString localeLanguageCode() const override { return localeLanguageCodeValue; }

    std::optional<QString> appVersionValue = QStringLiteral("1.4.2");
    std::optional<QString> buildNumberValue = QStringLiteral("57");
    QString osVersionValue = QStringLiteral("12.8.0");
    QString hardwareModelValue = QStringLiteral("ThinkPad X1 Carbon Gen 11");
    QString localeIdentifierValue = QStringLiteral("en_US");
    QString localeLanguageCodeValue = QStringLiteral("en");
};

}  // namespace cv::testing
