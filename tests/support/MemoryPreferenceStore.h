#pragma once

#include "platform/PreferenceStore.h"
#include "platform/PreferenceValue.h"

#include <QHash>

namespace cv::testing {

// A preference store held in memory, with the same value normalisation and change signals as the file store;
// it counts the writes asked of it (a write of the value already stored counts too: the file store writes
// it).
class MemoryPreferenceStore : public PreferenceStore {
public:
    QVariant value(const QString& key) const override { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        updateValue(key, [value](const QVariant&) { return value; });
    }
    void updateValue(const QString& key, const Change& change) override {
        ++writes_;
        ++writesOf_[key];
        store(key, change(values_.value(key)));
    }
    // What the file store shows once it has seen another process write the value.
    void writeFromAnotherProcess(const QString& key, const QVariant& value) { store(key, value); }
    int writeCount() const { return writes_; }
    int writeCount(const QString& key) const { return writesOf_.value(key); }

private:
    void store(const QString& key, const QVariant& value) {
        const QVariant normalized = normalizedPreferenceValue(value);
        if (!normalized.isValid() || samePreferenceValue(values_.value(key), normalized)) {
            return;
        }
        values_.insert(key, normalized);
        Q_EMIT changed({key});
    }

    QHash<QString, QVariant> values_;
    int writes_ = 0;
    QHash<QString, int> writesOf_;
};

}  // namespace cv::testing
