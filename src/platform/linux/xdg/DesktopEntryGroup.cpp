#include "platform/linux/xdg/DesktopEntryGroup.h"

#include <QFile>

namespace cv {

namespace {

// Entries are a few hundred bytes; this keeps a stray large file from being read whole on the main thread.
constexpr qint64 longestEntryBytes = 256 * 1024;

// "\s", "\n", "\t", "\r" and "\\"; any other escaped character stands for itself.
QString unescaped(const QString& value) {
    constexpr QStringView escapes = u"sntr";
    constexpr QStringView characters = u" \n\t\r";
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const qsizetype known = escapes.indexOf(value[++i]);
            text += known >= 0 ? characters[known] : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

}  // namespace

DesktopEntryGroup DesktopEntryGroup::parse(const QByteArray& text) {
    DesktopEntryGroup group;
    bool inGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1StringView("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0) {
            group.values_.insert(line.left(equals).trimmed(), unescaped(line.mid(equals + 1).trimmed()));
        }
    }
    return group;
}

std::optional<DesktopEntryGroup> DesktopEntryGroup::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parse(file.read(longestEntryBytes));
}

bool DesktopEntryGroup::boolean(const QString& key, bool fallback) const {
    const QString text = value(key);
    if (text == QLatin1StringView("true") || text == QLatin1StringView("1")) {
        return true;
    }
    if (text == QLatin1StringView("false") || text == QLatin1StringView("0")) {
        return false;
    }
    return fallback;
}

QStringList DesktopEntryGroup::list(const QString& key) const {
    return value(key).split(u';', Qt::SkipEmptyParts);
}

}  // namespace cv
