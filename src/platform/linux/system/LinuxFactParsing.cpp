#include "platform/linux/system/LinuxFactParsing.h"

#include <QRegularExpression>
#include <QStringList>

namespace cv::linuxfacts {

namespace {

// The leading run of dot-separated numbers, e.g. "12.8" of "12.8~rc1".
QStringList leadingNumbers(QStringView version) {
    static const QRegularExpression numbers(QStringLiteral("^[0-9]+(\\.[0-9]+)*"));
    const QRegularExpressionMatch match = numbers.match(version);
    return match.hasMatch() ? match.captured(0).split(u'.') : QStringList();
}

bool isNumericVersion(QStringView version) {
    static const QRegularExpression numeric(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return numeric.match(version).hasMatch();
}

}  // namespace

QString paddedVersion(QStringView version) {
    QStringList parts = leadingNumbers(version.trimmed()).mid(0, 3);
    while (parts.size() < 3) {
        parts.append(QStringLiteral("0"));
    }
    return parts.join(u'.');
}

QString distributionVersion(QStringView versionId, const std::optional<QByteArray>& debianVersion) {
    const QString trimmedId = versionId.trimmed().toString();
    if (debianVersion) {
        const QString debian = QString::fromUtf8(debianVersion->trimmed());
        const QStringList idNumbers = leadingNumbers(trimmedId);
        if (isNumericVersion(debian) && !idNumbers.isEmpty() &&
            leadingNumbers(debian).first() == idNumbers.first()) {
            return paddedVersion(debian);
        }
    }
    return paddedVersion(trimmedId);
}

QString dmiText(const QByteArray& raw) {
    const qsizetype end = raw.indexOf('\0');
    return QString::fromUtf8(end < 0 ? raw : raw.left(end)).trimmed();
}

QString languageCode(const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        return {};
    }
    return QLocale::languageToCode(locale.language());
}

}  // namespace cv::linuxfacts
