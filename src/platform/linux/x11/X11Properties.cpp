#include "platform/linux/x11/X11Properties.h"

#include <cstring>

namespace cv {

namespace {

// The text before the first NUL, or all of it.
QByteArray untilNul(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

QList<quint32> card32List(const X11PropertyValue& value) {
    const qsizetype count = value.bytes.size() / qsizetype(sizeof(quint32));
    if (value.format != 32 || count == 0) {
        return {};
    }
    QList<quint32> items(count);
    std::memcpy(items.data(), value.bytes.constData(), size_t(count) * sizeof(quint32));
    return items;
}

std::optional<quint32> firstCard32(const X11PropertyValue& value) {
    const QList<quint32> items = card32List(value);
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return items.first();
}

std::optional<QString> wmClassName(const QByteArray& wmClass) {
    const qsizetype end = wmClass.indexOf('\0');
    if (end < 0) {
        return std::nullopt;
    }
    const QByteArray name = untilNul(wmClass.mid(end + 1));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return QString::fromLatin1(name);
}

std::optional<QString> applicationIdentifier(const QByteArray& gtkApplicationId,
                                             const std::optional<QString>& wmClass) {
    // Some clients store the terminating NUL with the text.
    const QByteArray id = untilNul(gtkApplicationId);
    if (!id.isEmpty()) {
        return QString::fromUtf8(id);
    }
    return wmClass;
}

}  // namespace cv
