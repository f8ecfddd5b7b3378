#pragma once

#include <QLatin1StringView>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <concepts>
#include <utility>
#include <variant>

namespace cv {

// One property value of a usage event: a string, an integer or a Boolean, nothing else.
class PropertyValue {
public:
    using Value = std::variant<QString, qint64, bool>;

    PropertyValue() = default;  // an empty string
    PropertyValue(QString text) : value_(std::move(text)) {}
    PropertyValue(QLatin1StringView text) : value_(QString(text)) {}
    PropertyValue(bool flag) : value_(flag) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) PropertyValue(Integer number)
        : value_(static_cast<qint64>(number)) {}
    // A C string would otherwise turn into a Boolean.
    PropertyValue(const char*) = delete;

    const Value& value() const { return value_; }
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    Value value_;
};

using EventProperties = QMap<QString, PropertyValue>;

}  // namespace cv

Q_DECLARE_METATYPE(cv::PropertyValue)
