#pragma once

#include <QString>

#include <optional>

namespace cv {

// Facts about the running program and system, as raw as the system gives them; callers apply fallbacks.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::optional<QString> appVersion() const = 0;   // e.g. "1.4.2"
    virtual std::optional<QString> buildNumber() const = 0;  // e.g. "57"
    virtual QString osVersion() const = 0;                   // major.minor.patch, e.g. "12.8.0"
    virtual QString hardwareModel() const = 0;               // empty when unknown
    virtual QString localeIdentifier() const = 0;            // e.g. "en_US"
    virtual QString localeLanguageCode() const = 0;          // e.g. "en"; empty when the locale has none
};

}  // namespace cv
