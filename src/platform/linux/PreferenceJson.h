#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace cv {

// The preference file's JSON form. JSON alone cannot tell an integer from a double nor a date from a string,
// so every value is an object naming its type:
//   {"format": 1, "values": {"<key>": {"type": "<tag>", "value": <value>}, ...}}
// with the tags bool (JSON true/false), integer (decimal string, so that all 64 bits survive any JSON
// reader), double (JSON number, or "inf", "-inf", "nan"), string, date (ISO 8601 UTC with milliseconds) and
// map (an object of tagged values, nested to any depth).

// The tagged form of a normalised value, or Undefined when the file cannot hold it (an invalid date, say).
QJsonValue encodePreferenceValue(const QVariant& value);

// The tagged form back as a normalised value, or an invalid QVariant for anything that is not well formed.
QVariant decodePreferenceValue(const QJsonValue& json);

// The whole file for the given values; each must be one that encodePreferenceValue accepts.
QByteArray encodePreferenceDocument(const QVariantMap& values);

// The values held in a file, or none when any part of it is not well formed: bad JSON, another format
// version, an untagged entry or an unknown tag.
std::optional<QVariantMap> decodePreferenceDocument(const QByteArray& bytes);

}  // namespace cv
