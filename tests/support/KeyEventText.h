#pragma once

#include "platform/KeyEventSource.h"

#include <QString>

namespace cv::testing {

// "down 8 0x100000" (key code, flags) or "flags 0x100000": one line a test can compare and print.
inline QString keyEventText(const KeyEvent& event) {
    const QString flags = QStringLiteral("0x") + QString::number(event.flags, 16);
    return event.type == KeyEvent::Type::KeyDown ? QStringLiteral("down %1 %2").arg(event.keyCode).arg(flags)
                                                 : QStringLiteral("flags ") + flags;
}

}  // namespace cv::testing
