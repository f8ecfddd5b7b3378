#pragma once

#include <QVariant>

namespace cv {

// The canonical in-memory form of a stored preference value: integers of every width become qint64, hashes
// become maps, dates become UTC, recursively. Both the file store and the memory store keep values in this
// form, so that a read answers with the same type whichever store holds it. An unsupported type gives an
// invalid QVariant.
QVariant normalizedPreferenceValue(const QVariant& value);

// Whether two normalised values are the same value of the same type, maps entry by entry (unlike QVariant's
// ==, true is not 1 here, and NaN is itself).
bool samePreferenceValue(const QVariant& a, const QVariant& b);

}  // namespace cv
