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

}  // namespace

PreparedText::PreparedText(const QString& text) {
    if (isPlainAscii(text)) {
        characters_.reserve(size_t(text.size()));
        for (QChar c : text) {
            const char16_t u = c.unicode();
            add(u >= 'A' && u <= 'Z' ? char32_t(u + ('a' - 'A')) : char32_t(u));
        }
        return;
    }
    const QString folded = text.toLower().normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            add(clusterNumber(QStringView(folded).mid(start, end - start)));
        }
        start = end;
    }
}

void PreparedText::add(char32_t character) {
    characters_.push_back(character);
    mask_ |= quint64(1) << (character % 64);
}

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
