#include "cli/MenuItemFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace cv::cli {

QString formatLines(const QList<PrintedItem>& items) {
    QString text;
    for (const PrintedItem& printed : items) {
        const MenuItem& item = *printed.item;
        if (printed.score) {
            text += QString::number(*printed.score).rightJustified(6) + QStringLiteral("  ");
        }
        text += item.pathKey();
        if (item.shortcut && !item.shortcut->isEmpty()) {
            text += QStringLiteral("  ") + *item.shortcut;
        }
        if (!item.isEnabled) {
            text += QStringLiteral("  (disabled)");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray formatJson(const QList<PrintedItem>& items) {
    QJsonArray array;
    for (const PrintedItem& printed : items) {
        const MenuItem& item = *printed.item;
        QJsonObject object{
            {QStringLiteral("title"), item.title},
            {QStringLiteral("path"), QJsonArray::fromStringList(item.menuPath)},
            {QStringLiteral("shortcut"),
             item.shortcut ? QJsonValue(*item.shortcut) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("enabled"), item.isEnabled},
            {QStringLiteral("app"), item.appName},
            {QStringLiteral("bundleId"),
             item.appBundleID ? QJsonValue(*item.appBundleID) : QJsonValue(QJsonValue::Null)},
        };
        if (printed.score) {
            object.insert(QStringLiteral("score"), *printed.score);
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString normalizedPathKey(const QString& typed) {
    static const QRegularExpression separator(QStringLiteral("\\s*(?:→|>)\\s*"));
    QStringList parts = typed.split(separator);
    for (QString& part : parts) {
        part = part.trimmed();
    }
    return menuPathKey(parts);
}

}  // namespace cv::cli
