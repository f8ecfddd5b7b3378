#include "platform/PreferenceValue.h"

#include <QDateTime>
#include <QVariantMap>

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

}  // namespace cv
