#include "platform/PreferenceValue.h"

#include <QDateTime>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace cv {

QVariant normalizedPreferenceValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::QString:
            return value;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return QVariant::fromValue(value.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong unsignedValue = value.toULongLong();
            if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max())) {
                return {};
            }
            return QVariant::fromValue(qint64(unsignedValue));
        }
        case QMetaType::QDateTime:
            return value.toDateTime().toUTC();
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            QVariantMap normalized;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                QVariant entry = normalizedPreferenceValue(it.value());
                if (!entry.isValid()) {
                    return {};
                }
                normalized.insert(it.key(), entry);
            }
            return normalized;
        }
        default:
            return {};
    }
}

bool samePreferenceValue(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId()) {
        return false;
    }
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return (x == y && std::signbit(x) == std::signbit(y)) || (std::isnan(x) && std::isnan(y));
    }
    if (a.typeId() != QMetaType::QVariantMap) {
        return a == b;
    }
    const QVariantMap left = a.toMap();
    const QVariantMap right = b.toMap();
    if (left.size() != right.size()) {
        return false;
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const auto other = right.constFind(it.key());
        if (other == right.cend() || !samePreferenceValue(it.value(), other.value())) {
            return false;
        }
    }
    return true;
}

}  // namespace cv
