#include "startup/ShellWords.h"

#include <QRegularExpression>

namespace cv {

QString backslashed(const QString& text, QStringView special) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (special.contains(c)) {
            escaped += u'\\';
        }
        escaped += c;
    }
    return escaped;
}

QString doubleQuoted(const QString& text) {
    return u'"' + backslashed(text, u"\\\"$`") + u'"';
}

QString commandWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:=@%-]+$"));
    return plain.match(word).hasMatch() ? word : doubleQuoted(word);
}

}  // namespace cv
