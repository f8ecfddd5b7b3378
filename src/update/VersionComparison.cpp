#include "update/VersionComparison.h"

#include <algorithm>
#include <limits>

namespace cv {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The piece's value, or 0 for any other shape or a value beyond 64 bits. Parsed by hand: the library's
// integer parsers also take white space, other digits or a base prefix, which must count as 0 here.
qint64 pieceNumber(QStringView piece) {
    const bool negative = piece.startsWith(u'-');
    if (negative || piece.startsWith(u'+')) {
        piece = piece.sliced(1);
    }
    if (piece.isEmpty()) {
        return 0;
    }
    // Accumulated as a negative number, whose range includes the lowest value.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : piece) {
        if (!isAsciiDigit(c)) {
            return 0;
        }
        const int digit = c.unicode() - u'0';
        if (value < (lowest + digit) / 10) {
            return 0;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    return value == lowest ? 0 : -value;
}

}  // namespace

QList<qint64> versionNumbers(QStringView version) {
    QList<qint64> numbers;
    for (const QStringView piece : version.tokenize(u'.', Qt::SkipEmptyParts)) {
        numbers.append(pieceNumber(piece));
    }
    return numbers;
}

bool isNewerVersion(QStringView candidate, QStringView current) {
    const QList<qint64> candidateNumbers = versionNumbers(candidate);
    const QList<qint64> currentNumbers = versionNumbers(current);
    const qsizetype positions = std::max(candidateNumbers.size(), currentNumbers.size());
    for (qsizetype i = 0; i < positions; ++i) {
        const qint64 offered = candidateNumbers.value(i, 0);
        const qint64 running = currentNumbers.value(i, 0);
        if (offered != running) {
            return offered > running;
        }
    }
    return false;
}

}  // namespace cv
