#pragma once

#include <QList>
#include <QStringView>

namespace cv {

// The numbers of a dotted version: split at every ".", empty pieces dropped; a piece that is not an optional
// "+" or "-" followed by ASCII digits, or whose value does not fit in 64 bits, counts as 0.
QList<qint64> versionNumbers(QStringView version);

// Whether `candidate` is a later version than `current`: the first position whose numbers differ decides,
// a missing piece counting as 0; equal versions are not newer.
bool isNewerVersion(QStringView candidate, QStringView current);

}  // namespace cv
