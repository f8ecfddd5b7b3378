#pragma once

#include <QString>
#include <QVariant>

namespace cv {

// The user's persistent key/value store. Values keep the type they were written with: bool, qint64, double,
// QString, QDateTime (UTC) or QVariantMap of such values. Keys are never removed. Main thread only.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    // Stores the value and makes it durable before returning; failures are not reported.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

}  // namespace cv
