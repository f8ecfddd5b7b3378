#include "panel/TitleHighlight.h"

#include "search/FuzzyMatch.h"

#include <QTextBoundaryFinder>

namespace cv {

namespace {

// The user-perceived characters of `text`, as ranges of its code units.
QList<TextRange> graphemeClusters(const QString& text) {
    QList<TextRange> clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            clusters.append({start, int(end) - start});
        }
        start = int(end);
    }
    return clusters;
}

// For each character of the folded title (the matcher's view), the displayed character it came from.
// Folded one displayed character at a time, so that a character that folds into several still maps back.
QList<TextRange> foldedToDisplayed(const QString& title, const QList<TextRange>& displayed) {
    QList<TextRange> map;
    map.reserve(displayed.size());
    for (const TextRange& cluster : displayed) {
        const QString folded =
            title.mid(cluster.start, cluster.length).toLower().normalized(QString::NormalizationForm_C);
        const qsizetype count = qMax<qsizetype>(1, graphemeClusters(folded).size());
        for (qsizetype i = 0; i < count; ++i) {
            map.append(cluster);
        }
    }
    return map;
}

}  // namespace

QList<TextRange> matchedTitleRanges(const QString& query, const QString& title) {
    const std::optional<FuzzyMatch> match = fuzzyScore(query, title);
    if (!match || match->positions.isEmpty()) {
        return {};
    }
    const QList<TextRange> map = foldedToDisplayed(title, graphemeClusters(title));
    QList<TextRange> ranges;
    for (const int position : match->positions) {
        if (position < 0 || position >= map.size()) {
            continue;
        }
        const TextRange& character = map[position];
        const int lastEnd = ranges.isEmpty() ? -1 : ranges.last().start + ranges.last().length;
        if (character.start < lastEnd) {
            continue;  // a second folded character of a displayed one already marked
        }
        if (character.start == lastEnd) {
            ranges.last().length += character.length;
        } else {
            ranges.append(character);
        }
    }
    return ranges;
}

}  // namespace cv
