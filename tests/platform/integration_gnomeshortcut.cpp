#include "platform/linux/gsettings/GnomeCustomShortcut.h"

#include <QProcess>
#include <QTest>

using namespace cv;

namespace {

const QString list = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString customPath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

QString relocatable(const QString& path) {
    return QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:") + path;
}

// What `gsettings` answers, as GNOME reads it: another process, through dconf.
QString gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        qWarning() << "gsettings" << arguments << "failed:" << process.readAllStandardError();
        return QStringLiteral("(failed)");
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString read(const QString& schema, const QString& key) {
    return gsettings({QStringLiteral("get"), schema, key});
}

void write(const QString& schema, const QString& key, const QString& value) {
    gsettings({QStringLiteral("set"), schema, key, value});
}

}  // namespace

// Our custom shortcut among the user's, written with GSettings and read back the way GNOME reads it.
class GnomeShortcutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The session keeps settings in memory for the applications it runs; these are written to dconf (in the
    // session's private configuration folder), where another process reads them.
    void initTestCase() { qputenv("GSETTINGS_BACKEND", "dconf"); }
    void init() {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        // The user's own shortcut, which must stay as it is.
        write(relocatable(customPath), QStringLiteral("name"), QStringLiteral("'Terminal'"));
        write(relocatable(customPath), QStringLiteral("command"), QStringLiteral("'x-terminal-emulator'"));
        write(relocatable(customPath), QStringLiteral("binding"), QStringLiteral("'<Super>t'"));
        write(list, QStringLiteral("custom-keybindings"), QStringLiteral("['%1']").arg(customPath));
    }
    void cleanup() { GnomeCustomShortcut(QString()).unbind(); }

    void aShortcutIsAddedBesideTheUsersAndRemovedAlone() {
        const QString command =
            GnomeCustomShortcut::toggleCommand(QStringLiteral("/opt/My Apps/cindervault"));
        QCOMPARE(command, QStringLiteral("'/opt/My Apps/cindervault' toggle"));
        GnomeCustomShortcut shortcut(command);
        QVERIFY(shortcut.isAvailable());
        QCOMPARE(shortcut.boundKeyText(), std::nullopt);
        QCOMPARE(shortcut.defaultKeyText(), QStringLiteral("Ctrl+Alt+Space"));

        QVERIFY(!shortcut.bindDefault().has_value());
        const QString ours = GnomeCustomShortcut::ourPath();
        QTRY_COMPARE(read(list, QStringLiteral("custom-keybindings")),
                     QStringLiteral("['%1', '%2']").arg(customPath, ours));
        QCOMPARE(read(relocatable(ours), QStringLiteral("binding")), QStringLiteral("'<Control><Alt>space'"));
        QCOMPARE(read(relocatable(ours), QStringLiteral("command")),
                 QStringLiteral("\"'/opt/My Apps/cindervault' toggle\""));
        QCOMPARE(read(relocatable(ours), QStringLiteral("name")), QStringLiteral("'Cindervault'"));
        QCOMPARE(shortcut.boundKeyText(), QStringLiteral("Ctrl+Alt+Space"));

        // Moved to another key in GNOME's settings: shown as it is now.
        write(relocatable(ours), QStringLiteral("binding"), QStringLiteral("'<Super><Shift>m'"));
        QTRY_COMPARE(shortcut.boundKeyText(), QStringLiteral("Super+Shift+M"));

        QVERIFY(!shortcut.unbind().has_value());
        QTRY_COMPARE(read(list, QStringLiteral("custom-keybindings")),
                     QStringLiteral("['%1']").arg(customPath));
        QCOMPARE(read(relocatable(customPath), QStringLiteral("binding")), QStringLiteral("'<Super>t'"));
        QCOMPARE(read(relocatable(ours), QStringLiteral("binding")), QStringLiteral("''"));
        QCOMPARE(shortcut.boundKeyText(), std::nullopt);
        QVERIFY(!shortcut.unbind().has_value());  // nothing there: nothing to do
    }

    // A key another shortcut holds, in whatever notation, is refused, and nothing is written.
    void aKeyHeldElsewhereIsRefused_data() {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("the user's custom shortcut") << relocatable(customPath) << "binding"
                                                    << "'<Primary><Alt>space'"
                                                    << "Terminal";
        QTest::newRow("GNOME's own") << "org.gnome.desktop.wm.keybindings"
                                     << "switch-input-source"
                                     << "['<Alt><Control>space']"
                                     << "GNOME's shortcut";
    }
    void aKeyHeldElsewhereIsRefused() {
        QFETCH(QString, schema);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        const QString before = read(schema, key);
        write(schema, key, value);
        QTRY_COMPARE(read(schema, key), value);
        GnomeCustomShortcut shortcut(
            GnomeCustomShortcut::toggleCommand(QStringLiteral("/usr/bin/cindervault")));
        const std::optional<KeyBindingFailure> failure = shortcut.bindDefault();
        write(schema, key, before);
        QVERIFY(failure.has_value());
        QCOMPARE(failure->error, KeyBindingError::keyTaken);
        QVERIFY2(failure->description.contains(named), qPrintable(failure->description));
        QCOMPARE(read(list, QStringLiteral("custom-keybindings")), QStringLiteral("['%1']").arg(customPath));
    }

    void elsewhereThanGnomeThereIsNone() {
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        GnomeCustomShortcut shortcut(QStringLiteral("cindervault toggle"));
        QVERIFY(!shortcut.isAvailable());
        QCOMPARE(shortcut.bindDefault()->error, KeyBindingError::unavailable);
    }
};

QTEST_GUILESS_MAIN(GnomeShortcutTest)
#include "integration_gnomeshortcut.moc"
