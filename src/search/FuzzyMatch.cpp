#include "search/FuzzyMatch.h"

#include <QHash>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <array>
#include <atomic>
#include <string_view>

namespace cv {

namespace {

// Characters made of several code points are numbered above the code-point range, one number per distinct
// (composed, lower-cased) character, process-wide.
constexpr char32_t firstClusterNumber = 0x80000000u;

char32_t clusterNumber(QStringView cluster) {
    if (cluster.size() == 1) {
        return cluster.at(0).unicode();
    }
    if (cluster.size() == 2 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    }
    static QMutex mutex;
    static QHash<QString, char32_t> numbers;
    QMutexLocker lock(&mutex);
    const QString key = cluster.toString();
    auto it = numbers.constFind(key);
    if (it == numbers.cend()) {
        it = numbers.insert(key, firstClusterNumber + char32_t(numbers.size()));
    }
    return it.value();
}

// Marks a unit that is not whole by itself (see lowerIfWhole); U+FFFF is unassigned, so never a lowered unit.
constexpr char16_t notWhole = 0xFFFF;

Q_NEVER_INLINE char16_t classify(char16_t unit) {
    const QChar c(unit);
    switch (c.category()) {
        // Marks and format characters join their neighbours; surrogates come in pairs; the rest is unknown.
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return notWhole;
        default:
            break;
    }
    // Hangul jamo and syllables cluster by their own rules, and Qt joins some Tibetan signs to letters; the
    // rest are letters that cluster like marks (Malayalam dot reph is prepended, Thai and Lao AM are spacing
    // marks, the halfwidth sound marks extend).
    if ((unit >= 0x0F00 && unit <= 0x0FFF) || (unit >= 0x1100 && unit <= 0x11FF) ||
        (unit >= 0xA960 && unit <= 0xA97F) || (unit >= 0xAC00 && unit <= 0xD7FF) || unit == 0x0D4E ||
        unit == 0x0E33 || unit == 0x0EB3 || unit == 0xFF9E || unit == 0xFF9F) {
        return notWhole;
    }
    const QString text(c);
    const QString lowered = text.toLower().normalized(QString::NormalizationForm_C);
    if (lowered.size() != 1 || text.normalized(QString::NormalizationForm_C) != text) {
        return notWhole;
    }
    return lowered.at(0).unicode();
}

// The lower-cased unit when `unit` is a user-perceived character by itself beside any other such unit (its
// own cluster, composing with neither, lower-cased alone): a text made only of such units needs no
// normalisation or cluster search. Else notWhole. Worked out once per unit, on first sight.
inline char16_t lowerIfWhole(char16_t unit) {
    if (unit < 0x80) {
        // CR LF is one character, so CR is not whole.
        if (unit == u'\r') {
            return notWhole;
        }
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    static std::array<std::atomic<char16_t>, 0x10000> known{};  // 0: not yet seen
    std::atomic<char16_t>& slot = known[unit];
    char16_t lowered = slot.load(std::memory_order_relaxed);
    if (lowered == 0) {
        // Threads racing here store the same value.
        lowered = classify(unit);
        slot.store(lowered, std::memory_order_relaxed);
    }
    return lowered;
}

}  // namespace

bool appendIfWhole(QStringView text, std::vector<char32_t>& out, quint64& mask) {
    const size_t first = out.size();
    out.resize(first + size_t(text.size()));
    char32_t* write = out.data() + first;
    quint64 textMask = 0;
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* unit = text.utf16(); unit != end; ++unit) {
        const char16_t lowered = lowerIfWhole(*unit);
        if (lowered == notWhole) {
            out.resize(first);
            return false;
        }
        *write++ = lowered;
        textMask |= characterBit(lowered);
    }
    mask |= textMask;
    return true;
}

quint64 appendPrepared(QStringView text, std::vector<char32_t>& out) {
    quint64 mask = 0;
    if (appendIfWhole(text, out, mask)) {
        return mask;
    }
    // The full path: lower-cased, composed, cut into clusters. Always over the whole text, since Qt's cluster
    // boundaries in some scripts depend on the text around them.
    const QString folded = text.toString().toLower().normalized(QString::NormalizationForm_C);
    // Mostly letters with marks that compose into whole ones: then no cluster search either.
    if (appendIfWhole(folded, out, mask)) {
        return mask;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            const char32_t character = clusterNumber(QStringView(folded).mid(start, end - start));
            out.push_back(character);
            mask |= characterBit(character);
        }
        start = end;
    }
    return mask;
}

PreparedText::PreparedText(QStringView text) : mask_(appendPrepared(text, characters_)) {}

std::optional<FuzzyMatch> fuzzyScore(const QString& query, const QString& candidate) {
    FuzzyMatch match;
    const std::optional<int> score =
        fuzzyScore(PreparedText(query), PreparedText(candidate), &match.positions);
    if (!score) {
        return std::nullopt;
    }
    match.score = *score;
    return match;
}

}  // namespace cv
