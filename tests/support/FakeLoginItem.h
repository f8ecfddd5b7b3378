#pragma once

#include "platform/LoginItem.h"

#include <QStringList>

namespace cv::testing {

// Records the changes asked ("register", "unregister") and answers each with `failure` (none: success, which
// sets `registered` as asked; a failure leaves it).
class FakeLoginItem : public LoginItem {
public:
    std::optional<LoginItemFailure> registerItem() override {
        return answer(QStringLiteral("register"), true);
    }
    std::optional<LoginItemFailure> unregisterItem() override {
        return answer(QStringLiteral("unregister"), false);
    }
    bool isRegistered() const override { return registered; }

    QStringList calls;
    std::optional<LoginItemFailure> failure;
    bool registered = false;

private:
    std::optional<LoginItemFailure> answer(const QString& call, bool registeredOnSuccess) {
        calls.append(call);
        if (!failure) {
            registered = registeredOnSuccess;
        }
        return failure;
    }
};

}  // namespace cv::testing
