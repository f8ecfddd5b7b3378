#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QString>

namespace cv::atspi {

inline const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
inline const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
inline const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
inline const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
inline const QString applicationInterface = QStringLiteral("org.a11y.atspi.Application");
inline const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// An object on the accessibility bus: the bus name of its application and its path.
struct ObjectRef {
    QString service;
    QDBusObjectPath path;

    bool isNull() const { return service.isEmpty() || path.path().isEmpty() || path.path() == nullPath; }
    QByteArray identity() const { return service.toUtf8() + path.path().toUtf8(); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        return a.service == b.service && a.path == b.path;
    }
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectRef& ref);
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectRef& ref);

// Registers the types above with QtDBus; call before the first call that carries them.
void registerTypes();

namespace Role {
inline constexpr quint32 checkBox = 7;  // Java's check-box menu items
inline constexpr quint32 checkMenuItem = 8;
inline constexpr quint32 dialog = 16;
inline constexpr quint32 filler = 20;
inline constexpr quint32 frame = 23;
inline constexpr quint32 menu = 33;
inline constexpr quint32 menuBar = 34;
inline constexpr quint32 menuItem = 35;
inline constexpr quint32 panel = 39;
inline constexpr quint32 popupMenu = 41;
inline constexpr quint32 pushButton = 43;
inline constexpr quint32 radioButton = 44;
inline constexpr quint32 radioMenuItem = 45;
inline constexpr quint32 separator = 50;
inline constexpr quint32 statusBar = 54;
inline constexpr quint32 tearoffMenuItem = 59;
inline constexpr quint32 toggleButton = 62;
inline constexpr quint32 window = 69;
inline constexpr quint32 application = 75;
}  // namespace Role

namespace State {
inline constexpr int active = 1;
inline constexpr int checked = 4;
inline constexpr int enabled = 8;
inline constexpr int modal = 16;
inline constexpr int sensitive = 24;
inline constexpr int showing = 25;
inline constexpr int visible = 30;
}  // namespace State

namespace Relation {
inline constexpr quint32 popupFor = 15;  // a popover names the button that opens it
}  // namespace Relation

// The state set of GetState: bit n of ((uint64)words[1] << 32) | words[0].
inline bool hasState(const QList<quint32>& words, int state) {
    const int word = state / 32;
    return word < words.size() && (words[word] >> (state % 32)) & 1u;
}
inline bool isEnabledState(const QList<quint32>& words) {
    return hasState(words, State::enabled) && hasState(words, State::sensitive);
}

// The role the menu walk sees: "AXMenu" for transparent containers (popup menus, unnamed menus), "AXMenuItem"
// for items (named menus hold a submenu), "AXMenuBar", or another name that the walk skips. A named menu
// known to be `childless` (filled only when opened, or with nothing to offer) is no command: it answers
// "AXMenu", a container that holds nothing.
QString roleName(quint32 role, const QString& name, bool childless = false);

}  // namespace cv::atspi

Q_DECLARE_METATYPE(cv::atspi::ObjectRef)
Q_DECLARE_METATYPE(QList<cv::atspi::ObjectRef>)
