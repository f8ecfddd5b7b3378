#pragma once

#include "platform/HttpFetch.h"
#include "update/UpdateCheckOutcome.h"

#include <QStringView>

#include <chrono>

namespace cv {

// What the manifest's transfer may take: 10 s without a byte, a minute in all, and 1 MiB (a manifest is a few
// hundred bytes; its release notes are text).
inline constexpr TransferLimits manifestTransferLimits{std::chrono::seconds(10), std::chrono::seconds(60),
                                                       qint64(1) << 20};

// Judges the answer to a manifest request against the running version, the first rule that applies
// deciding: a transport failure is a network error; anything but a 2xx HTTP answer with a body is an invalid
// response; a body that is not a manifest is a decode error; a download URL that does not parse as an
// absolute URL is an invalid response; otherwise the result. No side effects; any thread.
UpdateCheckOutcome evaluateUpdateAnswer(const HttpAnswer& answer, QStringView runningVersion);

}  // namespace cv
