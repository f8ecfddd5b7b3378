#pragma once

#include "platform/DesktopKeyBinding.h"

namespace cv::testing {

// A desktop that keeps shortcuts of its own; binds Ctrl+Alt+Space unless told to refuse.
class FakeDesktopKeyBinding : public DesktopKeyBinding {
public:
    bool isAvailable() const override { return available; }
    QString defaultKeyText() const override { return QStringLiteral("Ctrl+Alt+Space"); }
    std::optional<QString> boundKeyText() const override { return bound; }
    std::optional<KeyBindingFailure> bindDefault() override {
        if (refusal) {
            return refusal;
        }
        bound = defaultKeyText();
        return std::nullopt;
    }
    std::optional<KeyBindingFailure> unbind() override {
        bound.reset();
        return std::nullopt;
    }

    bool available = true;
    std::optional<QString> bound;
    std::optional<KeyBindingFailure> refusal;
};

}  // namespace cv::testing
