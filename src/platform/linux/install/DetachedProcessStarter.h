#pragma once

#include "platform/ProcessStarter.h"

namespace cv {

// Starts programs with QProcess::startDetached: standard input, output and error on the null device.
class DetachedProcessStarter final : public ProcessStarter {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments) const override;
};

}  // namespace cv
