#include "search/FuzzyMatch.h"

#include <QHash>
#include <QMutex>
#include <QTextBoundaryFinder>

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

bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        // CR LF is one character, so CR leaves the fast path.
        if (c.unicode() >= 0x80 || c == QLatin1Char('\r')) {
            return false;
        }
    }
    return true;
}

bool isWordSeparator(char32_t c) {
    return c == U' ' || c == U'>' || c == U'→' || c == U'-' || c == U'/';
}

}  // namespace

PreparedText::PreparedText(const QString& text) {
    if (isPlainAscii(text)) {
        characters_.reserve(size_t(text.size()));
        for (QChar c : text) {
            const char16_t u = c.unicode();
            characters_.push_back(u >= 'A' && u <= 'Z' ? char32_t(u + ('a' - 'A')) : char32_t(u));
        }
        return;
    }
    const QString folded = text.toLower().normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            characters_.push_back(clusterNumber(QStringView(folded).mid(start, end - start)));
        }
        start = end;
    }
}

std::optional<int> fuzzyScore(const PreparedText& query, const PreparedText& candidate, QList<int>* positions) {
    const std::vector<char32_t>& q = query.characters();
    const std::vector<char32_t>& c = candidate.characters();
    if (q.empty()) {
        return 0;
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
        } else if (isWordSeparator(c[size_t(p - 1)])) {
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

std::optional<FuzzyMatch> fuzzyScore(const QString& query, const QString& candidate) {
    FuzzyMatch match;
    const std::optional<int> score = fuzzyScore(PreparedText(query), PreparedText(candidate), &match.positions);
    if (!score) {
        return std::nullopt;
    }
    match.score = *score;
    return match;
}

}  // namespace cv
