#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace cv {

// The user's persistent key/value store, shared with other processes of ours. Values keep the type they were
// written with: bool, qint64, double, QString, QDateTime (UTC) or QVariantMap of such values. Keys are never
// removed. Main thread only.
class PreferenceStore : public QObject {
    Q_OBJECT

public:
    // Gives the new value of a key from its current one (invalid when absent). It may be called more than
    // once, against fresher current values, and on another thread, so it must depend on nothing else.
    using Change = std::function<QVariant(const QVariant& current)>;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    // Stores the value: value() gives it from now on; it is saved without waiting for the disk. Failures are
    // not reported.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    // Replaces the key's value with change(value) in one step: no write of another process comes between
    // the read and the write. A result that is not a preference value leaves the key as it was.
    virtual void updateValue(const QString& key, const Change& change) = 0;

Q_SIGNALS:
    // The values of these keys changed, through this store or through another process; emitted on the
    // main thread once the store has the new values.
    void changed(const QStringList& keys);
};

}  // namespace cv
