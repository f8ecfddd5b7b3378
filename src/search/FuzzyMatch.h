#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace cv {

// A prepared text as the matcher reads it: its characters and their mask (see PreparedText).
struct PreparedView {
    std::span<const char32_t> characters;
    quint64 mask = 0;
};

// A text prepared for matching: lower-cased, canonically composed and cut into user-perceived characters
// (grapheme clusters), each reduced to one integer so that comparing two characters is one comparison.
// Two canonically equivalent characters get the same integer. Preparing is the costly part; do it once.
class PreparedText {
public:
    PreparedText() = default;
    explicit PreparedText(QStringView text);

    const std::vector<char32_t>& characters() const { return characters_; }
    bool isEmpty() const { return characters_.empty(); }
    // One bit per character class (see characterBit): a candidate lacking a bit the query has cannot match,
    // which settles most misses without a scan.
    quint64 characterMask() const { return mask_; }
    PreparedView view() const { return {characters_, mask_}; }

private:
    std::vector<char32_t> characters_;
    quint64 mask_ = 0;
};

// The mask bit of a prepared character: ASCII by its number modulo 64; any other character among bits 1 to
// 26, which in lower-cased text only ASCII control characters share, so that é (U+00E9) does not share i's.
inline quint64 characterBit(char32_t character) {
    const unsigned bit = character < 0x80 ? character % 64 : 1 + (character * 0x9e3779b1u >> 16) % 26;
    return quint64(1) << bit;
}

// Appends the prepared characters of `text` to `out` (as PreparedText holds them) and returns their mask.
quint64 appendPrepared(QStringView text, std::vector<char32_t>& out);
// When every unit of `text` is a character by itself (see isWholeUnit), writes its prepared characters, one
// per unit, to `out` (room for text.size()), adds their bits to `mask` and returns true; else false, with
// `out` written in part and `mask` unchanged.
bool prepareIfWhole(QStringView text, char32_t* out, quint64& mask);
// Whether `unit` is a user-perceived character by itself beside any other such unit: its own cluster,
// composing with neither, lower-cased alone. Two texts prepared apart give the characters of their
// concatenation when the first ends and the second begins with such a unit.
bool isWholeUnit(char16_t unit);

struct FuzzyMatch {
    int score = 0;
    QList<int> positions;  // character positions in the candidate where the query's characters were found
};

// Ordered, case-insensitive subsequence match with bonuses for runs, word starts and early positions; greedy.
// None when some query character is not found. An empty query matches with score 0.
std::optional<FuzzyMatch> fuzzyScore(const QString& query, const QString& candidate);

namespace detail {
inline bool isWordSeparator(char32_t c) {
    return c == U' ' || c == U'>' || c == U'→' || c == U'-' || c == U'/';
}
}  // namespace detail

// The same on prepared texts; `positions` is filled when given. Inline: the ranking calls it per candidate.
inline std::optional<int> fuzzyScore(PreparedView query, PreparedView candidate,
                                     QList<int>* positions = nullptr) {
    const std::span<const char32_t> q = query.characters;
    const std::span<const char32_t> c = candidate.characters;
    if (q.empty()) {
        return 0;
    }
    if ((query.mask & ~candidate.mask) != 0) {
        return std::nullopt;
    }
    size_t next = 0;
    int score = 0;
    int runBonus = 0;
    qsizetype previous = -2;
    const qsizetype length = qsizetype(c.size());
    for (qsizetype p = 0; p < length && next < q.size(); ++p) {
        if (c[size_t(p)] != q[next]) {
            continue;
        }
        if (positions) {
            positions->append(int(p));
        }
        score += 1;
        if (previous == p - 1) {
            runBonus += 2;
            score += runBonus;
        } else {
            runBonus = 0;
        }
        if (p == 0) {
            score += 10;
        } else if (detail::isWordSeparator(c[size_t(p - 1)])) {
            score += 8;
        }
        if (p < 3) {
            score += int(3 - p) * 3;
        }
        ++next;
        previous = p;
    }
    if (next < q.size()) {
        return std::nullopt;
    }
    return score;
}

inline std::optional<int> fuzzyScore(const PreparedText& query, const PreparedText& candidate,
                                     QList<int>* positions = nullptr) {
    return fuzzyScore(query.view(), candidate.view(), positions);
}

}  // namespace cv
