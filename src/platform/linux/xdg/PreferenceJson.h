#pragma once

#include <QByteArray>
#include <QJsonObject>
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
// map (an object of tagged values, nested up to a hundred levels).

// The format this version reads and writes. A file of a higher one is a later version's: its entries of the
// shapes above are read, and it is never written (this version would drop what it does not know).
inline constexpr qint64 preferenceFormat = 1;

// What one file holds.
struct PreferenceDocument {
    qint64 format = preferenceFormat;  // as the file says; a document is always encoded in preferenceFormat
    QVariantMap values;                // the well-formed entries, as normalised values
    QJsonObject unreadable;  // the other entries (a wrong type, a later version's tag), as they were
};

// The tagged form of a normalised value, or Undefined when the file cannot hold it so that it reads back the
// same: an invalid date, a string or key with a lone surrogate, maps nested beyond a hundred levels.
QJsonValue encodePreferenceValue(const QVariant& value);

// The tagged form back as a normalised value, or an invalid QVariant for anything that is not well formed.
QVariant decodePreferenceValue(const QJsonValue& json);

// The whole file: the values, each one that encodePreferenceValue accepts, and the unreadable entries of
// keys without a value.
QByteArray encodePreferenceDocument(const PreferenceDocument& document);

// What a file holds, or none when the file as a whole is not well formed: bad JSON, no format or one below
// 1, a file of this format without an object of values. An entry that is not well formed is unreadable:
// absent from the values, kept aside. A later format's file is a document whatever its layout: what of it has
// the shapes above is read, the rest is left.
std::optional<PreferenceDocument> decodePreferenceDocument(const QByteArray& bytes);

}  // namespace cv
