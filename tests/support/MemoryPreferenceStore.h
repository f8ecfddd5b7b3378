#pragma once

#include "platform/PreferenceStore.h"
#include "platform/PreferenceValue.h"

#include <QHash>

namespace cv::testing {

// A preference store held in memory, with the same value normalisation as the file store.
class MemoryPreferenceStore : public PreferenceStore {
public:
    QVariant value(const QString& key) const override { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        const QVariant normalized = normalizedPreferenceValue(value);
        if (normalized.isValid()) {
            values_.insert(key, normalized);
        }
        ++writes_;
    }
    int writeCount() const { return writes_; }

private:
    QHash<QString, QVariant> values_;
    int writes_ = 0;
};

}  // namespace cv::testing
