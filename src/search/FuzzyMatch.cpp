#include "search/FuzzyMatch.h"

#include <QHash>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <array>
#include <atomic>
#include <bit>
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

// What is known of each UTF-16 unit, worked out on first sight: 0 not yet; notWhole when it is not a
// character by itself (see isWholeUnit); else `known`, the mask bit of its lowered form at bit 16 and that
// form below.
constexpr quint32 known = 1u << 24;
constexpr quint32 notWhole = 0xFFFFFFFFu;
constinit std::array<std::atomic<quint32>, 0x10000> unitTable{};

quint32 classify(char16_t unit) {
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
    // CR LF is one character. Hangul jamo and syllables cluster by their own rules, and Qt joins some Tibetan
    // signs to letters; the rest are letters that cluster like marks (Malayalam dot reph is prepended, Thai
    // and Lao AM are spacing marks, the halfwidth sound marks extend).
    if (unit == u'\r' || (unit >= 0x0F00 && unit <= 0x0FFF) || (unit >= 0x1100 && unit <= 0x11FF) ||
        (unit >= 0xA960 && unit <= 0xA97F) || (unit >= 0xAC00 && unit <= 0xD7FF) || unit == 0x0D4E ||
        unit == 0x0E33 || unit == 0x0EB3 || unit == 0xFF9E || unit == 0xFF9F) {
        return notWhole;
    }
    const QString text(c);
    const QString lowered = text.toLower().normalized(QString::NormalizationForm_C);
    if (lowered.size() != 1 || text.normalized(QString::NormalizationForm_C) != text) {
        return notWhole;
    }
    const char16_t character = lowered.at(0).unicode();
    return known | quint32(std::countr_zero(characterBit(character))) << 16 | character;
}

inline quint32 unitEntry(char16_t unit) {
    std::atomic<quint32>& slot = unitTable[unit];
    quint32 entry = slot.load(std::memory_order_relaxed);
    if (entry == 0) [[unlikely]] {
        // Threads racing here store the same value.
        entry = classify(unit);
        slot.store(entry, std::memory_order_relaxed);
    }
    return entry;
}

}  // namespace

bool isWholeUnit(char16_t unit) {
    return unitEntry(unit) != notWhole;
}

bool prepareIfWhole(QStringView text, char32_t* out, quint64& mask) {
    quint64 textMask = 0;
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* unit = text.utf16(); unit != end; ++unit, ++out) {
        quint32 entry = unitTable[*unit].load(std::memory_order_relaxed);
        // One test for both the rare cases: not yet known (0) and not whole.
        if (quint32(entry + 1) <= 1) [[unlikely]] {
            entry = unitEntry(*unit);
            if (entry == notWhole) {
                return false;
            }
        }
        *out = char16_t(entry);
        textMask |= quint64(1) << (entry >> 16 & 63);
    }
    mask |= textMask;
    return true;
}

quint64 appendPrepared(QStringView text, std::vector<char32_t>& out) {
    quint64 mask = 0;
    const size_t first = out.size();
    out.resize(first + size_t(text.size()));
    if (prepareIfWhole(text, out.data() + first, mask)) {
        return mask;
    }
    // The full path: lower-cased, composed, cut into clusters. Always over the whole text, since Qt's cluster
    // boundaries in some scripts depend on the text around them.
    const QString folded = text.toString().toLower().normalized(QString::NormalizationForm_C);
    // Mostly letters with marks that compose into whole ones: then no cluster search either.
    out.resize(first + size_t(folded.size()));
    if (prepareIfWhole(folded, out.data() + first, mask)) {
        return mask;
    }
    out.resize(first);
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
