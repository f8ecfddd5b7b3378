#pragma once

#include "platform/SystemInfo.h"

namespace cv {

// Facts of this build and of the Linux system it runs on. The system's files are read once, at construction.
class LinuxSystemInfo final : public SystemInfo {
public:
    LinuxSystemInfo();

    std::optional<QString> appVersion() const override;
    std::optional<QString> buildNumber() const override;
    QString osVersion() const override { return osVersion_; }
    QString hardwareModel() const override { return hardwareModel_; }
    QString localeIdentifier() const override;
    QString localeLanguageCode() const override;

private:
    QString osVersion_;
    QString hardwareModel_;
};

}  // namespace cv
