#include "telemetry/SessionId.h"

#include <QRandomGenerator>

#include <random>

namespace cv {

QString newSessionId(const Clock& clock) {
    constexpr quint32 randomRange = 100'000'000;
    const qint64 seconds = clock.now().toSecsSinceEpoch();
    const quint64 wholeSeconds = seconds > 0 ? static_cast<quint64>(seconds) : 0;
    // uniform_int_distribution rejects out-of-range draws, unlike a modulo or QRandomGenerator::bounded's
    // multiply-shift, so every R is equally likely.
    std::uniform_int_distribution<quint32> distribution(0, randomRange - 1);
    const quint32 random = distribution(*QRandomGenerator::system());
    return QString::number(wholeSeconds * randomRange + random);
}

}  // namespace cv
