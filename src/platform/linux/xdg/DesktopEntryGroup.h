#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv {

// The keys of a desktop entry's "[Desktop Entry]" group, read as the key-file format has them: comments,
// blank lines and other groups skipped, spaces around "=" dropped, the escapes of string values undone.
// Localised keys ("Name[de]") keep their full name; of a key given twice, the last counts.
class DesktopEntryGroup {
public:
    static DesktopEntryGroup parse(const QByteArray& text);
    // None when the file cannot be read.
    static std::optional<DesktopEntryGroup> read(const QString& path);

    // Empty when the key is absent.
    QString value(const QString& key) const { return values_.value(key); }
    // A Boolean as the key-file readers take it ("true" or "1"; "false" or "0"); `fallback` when absent or
    // neither.
    bool boolean(const QString& key, bool fallback) const;
    // A list value: its items between ";", the empty ones dropped (no item this program reads holds a ";").
    QStringList list(const QString& key) const;

private:
    QHash<QString, QString> values_;
};

}  // namespace cv
