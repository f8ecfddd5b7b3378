#pragma once

#include "platform/Clock.h"

#include <QString>

namespace cv {

// A fresh usage session id: the decimal text of S * 100000000 + R, S the clock's whole seconds since the
// epoch and R uniform in [0, 100000000) from the system's random source. 18 digits for present-day clocks.
QString newSessionId(const Clock& clock);

}  // namespace cv
