#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace cv {

// A run of UTF-16 code units of a displayed text.
struct TextRange {
    int start = 0;
    int length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The parts of `title` that `query` matched, as the ranking matched them: the matcher counts user-perceived
// characters of the lower-cased, composed title, which can differ from the displayed title in length and
// in code units. Adjacent characters are joined into one range. Empty when the title does not match (the
// item may have matched by its path) or the query is empty.
QList<TextRange> matchedTitleRanges(const QString& query, const QString& title);

}  // namespace cv

Q_DECLARE_METATYPE(cv::TextRange)
