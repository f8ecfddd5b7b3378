#pragma once

#include "platform/HttpFetch.h"
#include "update/UpdateCheckOutcome.h"

#include <QStringView>

namespace cv {

// Judges the answer to a manifest request against the running version, the first rule that applies
// deciding: a transport failure is a network error; anything but a 2xx HTTP answer with a body is an invalid
// response; a body that is not a manifest is a decode error; a download URL that does not parse as an
// absolute URL is an invalid response; otherwise the result. No side effects; any thread.
UpdateCheckOutcome evaluateUpdateAnswer(const HttpAnswer& answer, QStringView runningVersion);

}  // namespace cv
