#pragma once

#include "platform/KeyboardLayout.h"

#include <QHash>

namespace cv::testing {

// A layout the test describes: native scan code → canonical key, canonical key → its text.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    void refresh() override { ++refreshes; }
    std::optional<quint16> canonicalKeyCode(quint32 nativeScanCode, quint32) override {
        const auto found = keys.constFind(nativeScanCode);
        return found == keys.constEnd() ? std::nullopt : std::optional<quint16>(*found);
    }
    QString keyText(quint16 keyCode) override { return texts.value(keyCode); }

    QHash<quint32, quint16> keys;
    QHash<quint16, QString> texts;
    int refreshes = 0;
};

}  // namespace cv::testing
