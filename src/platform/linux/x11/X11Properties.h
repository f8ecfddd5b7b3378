#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cv {

// A window property as the X server answered it: its format (8, 16 or 32 bits per item) and its items, 32-bit
// ones in host byte order. A missing property is format 0 with no bytes.
struct X11PropertyValue {
    int format = 0;
    QByteArray bytes;
};

// The items of a 32-bit property (WINDOW, CARDINAL); none or empty for any other format.
std::optional<quint32> firstCard32(const X11PropertyValue& value);
QList<quint32> card32List(const X11PropertyValue& value);

// The class part of WM_CLASS ("instance\0Class\0", Latin-1 by ICCCM); none when it is missing or empty.
std::optional<QString> wmClassName(const QByteArray& wmClass);

// The identifier an application goes by: its GTK application id (UTF-8) when it has a non-empty one, else its
// WM_CLASS class.
std::optional<QString> applicationIdentifier(const QByteArray& gtkApplicationId,
                                             const std::optional<QString>& wmClass);

}  // namespace cv
