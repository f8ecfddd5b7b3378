#pragma once

#include "platform/TransferLimits.h"

#include <QString>

namespace cv {

// The sentence for a transfer stopped at one of its limits, e.g. "The download stopped: nothing arrived
// for 30 seconds."; `what` names the transfer ("The download"). Transport failures have the transport's own
// text instead, which this returns unchanged.
QString transferFailureText(const QString& what, TransferFailure failure, const TransferLimits& limits,
                            const QString& transportText);

// A size for people, "1 MB", "256 MB", "1.5 GB" (decimal units, as file managers show them).
QString sizeForPeople(qint64 bytes);

}  // namespace cv
