#pragma once

#include "platform/LoginItem.h"

#include <QStringList>

namespace cv::testing {

// Records the calls ("register", "unregister") and answers each with `failure` (none: success).
class FakeLoginItem : public LoginItem {
public:
    std::optional<LoginItemFailure> registerItem() override { return answer(QStringLiteral("register")); }
    std::optional<LoginItemFailure> unregisterItem() override { return answer(QStringLiteral("unregister")); }

    QStringList calls;
    std::optional<LoginItemFailure> failure;

private:
    std::optional<LoginItemFailure> answer(const QString& call) {
        calls.append(call);
        return failure;
    }
};

}  // namespace cv::testing
