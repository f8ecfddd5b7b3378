#include "platform/linux/xdg/PreferenceJson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>

#include <cmath>
#include <limits>

namespace cv {

namespace {

inline constexpr QLatin1StringView formatMember{"format"};
inline constexpr QLatin1StringView valuesMember{"values"};
inline constexpr QLatin1StringView typeMember{"type"};
inline constexpr QLatin1StringView valueMember{"value"};

namespace Tag {
inline constexpr QLatin1StringView boolean{"bool"};
inline constexpr QLatin1StringView integer{"integer"};
inline constexpr QLatin1StringView real{"double"};
inline constexpr QLatin1StringView string{"string"};
inline constexpr QLatin1StringView date{"date"};
inline constexpr QLatin1StringView map{"map"};
}  // namespace Tag

// JSON numbers have no infinities nor NaN; those are spelled out instead.
inline constexpr QLatin1StringView positiveInfinity{"inf"};
inline constexpr QLatin1StringView negativeInfinity{"-inf"};
inline constexpr QLatin1StringView notANumber{"nan"};

QJsonValue tagged(QLatin1StringView type, const QJsonValue& value) {
    return QJsonObject{{typeMember, type}, {valueMember, value}};
}

QJsonValue encodeDouble(double value) {
    if (std::isnan(value)) {
        return notANumber;
    }
    if (std::isinf(value)) {
        return value > 0 ? positiveInfinity : negativeInfinity;
    }
    return value;
}

QVariant decodeDouble(const QJsonValue& json) {
    if (json.isDouble()) {
        return json.toDouble();
    }
    const QString text = json.toString();
    if (text == positiveInfinity) {
        return std::numeric_limits<double>::infinity();
    }
    if (text == negativeInfinity) {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == notANumber) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return {};
}

// Nested maps deeper than this are refused on writing and left unread on reading, far inside the nesting
// limit of Qt's JSON parser (two JSON objects a map level), so that every file written can be read back.
constexpr int maxMapDepth = 100;

QJsonValue encodeValue(const QVariant& value, int depth);
QVariant decodeValue(const QJsonValue& json, int depth);

QJsonValue encodeMap(const QVariantMap& map, int depth) {
    if (depth > maxMapDepth) {
        return QJsonValue::Undefined;
    }
    QJsonObject entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QJsonValue entry = encodeValue(it.value(), depth);
        if (entry.isUndefined() || !it.key().isValidUtf16()) {
            return QJsonValue::Undefined;
        }
        entries.insert(it.key(), entry);
    }
    return entries;
}

QVariant decodeMap(const QJsonObject& entries, int depth) {
    if (depth > maxMapDepth) {
        return {};
    }
    QVariantMap map;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        QVariant entry = decodeValue(it.value(), depth);
        if (!entry.isValid()) {
            return {};
        }
        map.insert(it.key(), entry);
    }
    return map;
}

QVariant decodeInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? QVariant::fromValue(value) : QVariant();
}

QVariant decodeDate(const QString& text) {
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    return date.isValid() ? QVariant(date.toUTC()) : QVariant();
}

QJsonValue encodeValue(const QVariant& value, int depth) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return tagged(Tag::boolean, value.toBool());
        case QMetaType::LongLong:
            return tagged(Tag::integer, QString::number(value.toLongLong()));
        case QMetaType::Double:
            return tagged(Tag::real, encodeDouble(value.toDouble()));
        case QMetaType::QString:
            // A lone surrogate would come back as a replacement character.
            return value.toString().isValidUtf16() ? tagged(Tag::string, value.toString())
                                                   : QJsonValue::Undefined;
        case QMetaType::QDateTime: {
            // Empty for an invalid date or a year ISO 8601 cannot write.
            const QString text = value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
            return text.isEmpty() ? QJsonValue::Undefined : tagged(Tag::date, text);
        }
        case QMetaType::QVariantMap: {
            const QJsonValue entries = encodeMap(value.toMap(), depth + 1);
            return entries.isUndefined() ? QJsonValue::Undefined : tagged(Tag::map, entries);
        }
        default:
            return QJsonValue::Undefined;
    }
}

QVariant decodeValue(const QJsonValue& json, int depth) {
    const QJsonObject object = json.toObject();
    const QString type = object.value(typeMember).toString();
    const QJsonValue value = object.value(valueMember);
    if (type == Tag::boolean && value.isBool()) {
        return value.toBool();
    }
    if (type == Tag::integer && value.isString()) {
        return decodeInteger(value.toString());
    }
    if (type == Tag::real) {
        return decodeDouble(value);
    }
    if (type == Tag::string && value.isString()) {
        return value.toString();
    }
    if (type == Tag::date && value.isString()) {
        return decodeDate(value.toString());
    }
    if (type == Tag::map && value.isObject()) {
        return decodeMap(value.toObject(), depth + 1);
    }
    return {};
}

}  // namespace

QJsonValue encodePreferenceValue(const QVariant& value) {
    return encodeValue(value, 0);
}

QVariant decodePreferenceValue(const QJsonValue& json) {
    return decodeValue(json, 0);
}

QByteArray encodePreferenceDocument(const PreferenceDocument& document) {
    QJsonObject entries = document.unreadable;
    for (auto it = document.values.cbegin(); it != document.values.cend(); ++it) {
        entries.insert(it.key(), encodePreferenceValue(it.value()));
    }
    const QJsonObject root{{formatMember, preferenceFormat}, {valuesMember, entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<PreferenceDocument> decodePreferenceDocument(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject root = parsed.object();
    const QJsonValue values = root.value(valuesMember);
    const qint64 format = root.value(formatMember).toInteger(-1);
    if (error.error != QJsonParseError::NoError || format < preferenceFormat ||
        (format == preferenceFormat && !values.isObject())) {
        return std::nullopt;
    }
    PreferenceDocument document;
    document.format = format;
    const QJsonObject entries = values.toObject();  // none when a later format keeps its values otherwise
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QVariant value = decodePreferenceValue(it.value());
        if (value.isValid()) {
            document.values.insert(it.key(), value);
        } else {
            document.unreadable.insert(it.key(), it.value());
        }
    }
    return document;
}

}  // namespace cv
