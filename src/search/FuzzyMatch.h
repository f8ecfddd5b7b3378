#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace cv {

// A text prepared for matching: lower-cased, canonically composed and cut into user-perceived characters
// (grapheme clusters), each reduced to one integer so that comparing two characters is one comparison.
// Two canonically equivalent characters get the same integer. Preparing is the costly part; do it once.
class PreparedText {
public:
    PreparedText() = default;
    explicit PreparedText(const QString& text);

    const std::vector<char32_t>& characters() const { return characters_; }
    bool isEmpty() const { return characters_.empty(); }

private:
    std::vector<char32_t> characters_;
};

struct FuzzyMatch {
    int score = 0;
    QList<int> positions;  // character positions in the candidate where the query's characters were found
};

// Ordered, case-insensitive subsequence match with bonuses for runs, word starts and early positions; greedy.
// None when some query character is not found. An empty query matches with score 0.
std::optional<FuzzyMatch> fuzzyScore(const QString& query, const QString& candidate);

// The same on prepared texts; `positions` is filled when given.
std::optional<int> fuzzyScore(const PreparedText& query, const PreparedText& candidate,
                              QList<int>* positions = nullptr);

}  // namespace cv
