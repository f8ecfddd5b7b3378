#include "app/DesktopShortcutRow.h"
#include "app/LoginItemCheckBox.h"
#include "app/SettingsControls.h"
#include "app/SettingsGeneralSection.h"
#include "app/SettingsHotkeySection.h"
#include "app/SettingsUpdatesSection.h"
#include "app/SettingsWindow.h"
#include "app/SymbolLabel.h"
#include "hotkey/DesktopShortcutRoute.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeAccessibility.h"
#include "support/FakeDesktopAppearance.h"
#include "support/FakeDesktopShortcut.h"
#include "support/FakeLoginItem.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/ScriptedKeyEventSource.h"
#include "support/SettingsWindowServices.h"
#include "support/UpdateStack.h"
#include "ui/TextStyle.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace cv;
using namespace cv::testing;

Q_DECLARE_METATYPE(cv::HttpAnswer)
Q_DECLARE_METATYPE(cv::UpdateMethod)

namespace {

namespace Keys = PreferenceKeys;

// One change the window told of, with the stored value of its key at that moment.
struct Post {
    QString name;
    QVariantMap userInfo;
    QVariant storedThen;
};

struct Harness : SettingsWindowServices {
    QList<QUrl> openedUrls;
    bool trayAvailable = true;
    // The build: its privacy policy address, and whether it updates itself (else how it is updated).
    QUrl privacyPolicyUrl{QStringLiteral("https://example.org/apps/cindervault/privacy/")};
    bool selfUpdating = true;
    UpdateMethod updateMethod = UpdateMethod::selfUpdater;
    QList<Post> posts;
    PanelActivation* activation = nullptr;  // none: the gesture's session
    std::unique_ptr<SettingsWindow> window;

    Harness() {
        const auto record = [this](const QString& name, QLatin1StringView key) {
            return [this, name, key] { posts.append({name, {}, store.value(key)}); };
        };
        QObject::connect(&notifications, &SettingsNotifications::hotkeyModeChanged, &store,
                         record(QStringLiteral("hotkeyModeChanged"), Keys::hotkeyMode));
        QObject::connect(&notifications, &SettingsNotifications::customShortcutChanged, &store,
                         record(QStringLiteral("customShortcutChanged"), Keys::customHotkeyKeyCode));
        QObject::connect(&notifications, &SettingsNotifications::menuBarIconVisibilityChanged, &store,
                         record(QStringLiteral("menuBarIconVisibilityChanged"), Keys::hideMenuBarIcon));
        QObject::connect(&notifications, &SettingsNotifications::analyticsOptInChanged, &store,
                         [this](bool enabled) {
                             posts.append({QStringLiteral("analyticsOptInChanged"),
                                           {{QStringLiteral("enabled"), enabled}},
                                           store.value(Keys::analyticsEnabled)});
                         });
    }

    SettingsWindow& open() {
        window = std::make_unique<SettingsWindow>(
            SettingsServices{.preferences = preferences,
                             .notifications = notifications,
                             .hotkeyService = hotkey,
                             .usage = usage,
                             .loginItem = loginItem,
                             .openUrl = [this](const QUrl& url) { openedUrls.append(url); },
                             .privacyPolicyUrl = privacyPolicyUrl,
                             .trayAvailable = [this] { return trayAvailable; },
                             .updateCheck = selfUpdating ? updates.check.get() : nullptr,
                             .selfUpdater = selfUpdating ? updates.updater.get() : nullptr,
                             .updateMethod = updateMethod,
                             .desktopShortcut = &desktopShortcut,
                             .activation = activation});
        window->show();
        return *window;
    }

    SettingsGeneralSection& general() { return window->generalSection(); }
    SettingsUpdatesSection& updatesRows() { return *window->updatesSection(); }
    SettingsHotkeySection& hotkeySection() { return window->hotkeySection(); }
    QStringList postNames() const {
        QStringList names;
        for (const Post& post : posts) {
            names.append(post.name);
        }
        return names;
    }
    QString shownTheme() const { return window->themePicker()->checkedButton()->text(); }
};

bool shown(const QWidget* widget) {
    return widget->isVisibleTo(widget->window());
}

void choose(QComboBox* picker, const QString& text) {
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);  // as a choice by the user does
}

// What the program writes on standard output while it lives.
class StandardOutputCapture {
public:
    StandardOutputCapture() {
        file_.open();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
    }
    ~StandardOutputCapture() { restore(); }
    QByteArray text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

}  // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleSizeAndSectionsInOrder() {
        Harness h;
        SettingsWindow& window = h.open();
        QCOMPARE(window.windowTitle(), QStringLiteral("Cindervault Settings"));
        // As tall as the sections, which do not scroll.
        QCOMPARE(window.width(), 440);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const auto* scroll = window.findChild<QScrollArea*>();
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());  // once the layout has settled
        QCOMPARE(scroll->widget()->height(), window.height());
        QStringList titles;
        for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
            titles.append(box->title());
        }
        QCOMPARE(titles, (QStringList{"General", "Hotkey", "Appearance", "Privacy", "Updates", "Data"}));
        QVERIFY(window.updatesSection() != nullptr);
    }

    void freshStoreShowsTheDefaults() {
        Harness h;
        h.open();
        QVERIFY(!h.general().launchAtLogin()->isChecked());
        QVERIFY(!h.general().hideTrayIcon()->isChecked());
        QCOMPARE(h.general().hideTrayIcon()->text(), QStringLiteral("Hide tray icon"));
        QVERIFY(!shown(h.general().quitButton()));
        QCOMPARE(h.hotkeySection().modePicker()->currentText(), QStringLiteral("Double-tap Ctrl"));
        QVERIFY(!shown(h.hotkeySection().shortcutRow()));
        QCOMPARE(h.shownTheme(), QStringLiteral("System"));
        QVERIFY(!h.window->analyticsToggle()->isChecked());
        QVERIFY(h.window->autoUpdateToggle()->isChecked());
        QVERIFY(h.posts.isEmpty());
        QCOMPARE(h.store.writeCount(), 0);  // opening writes nothing
    }

    void storedValuesAreShown() {
        Harness h;
        h.loginItem.registered = true;
        h.store.setValue(Keys::hideMenuBarIcon, true);
        h.store.setValue(Keys::hotkeyMode, QStringLiteral("doubleTapOption"));
        h.store.setValue(Keys::appearance, QStringLiteral("dark"));
        h.store.setValue(Keys::analyticsEnabled, true);
        h.store.setValue(Keys::autoUpdateCheck, false);
        h.open();
        QVERIFY(h.general().launchAtLogin()->isChecked());
        QVERIFY(h.general().hideTrayIcon()->isChecked());
        QCOMPARE(h.hotkeySection().modePicker()->currentText(), QStringLiteral("Double-tap Alt"));
        QCOMPARE(h.shownTheme(), QStringLiteral("Dark"));
        QVERIFY(h.window->analyticsToggle()->isChecked());
        QVERIFY(!h.window->autoUpdateToggle()->isChecked());
        Theme::apply(ThemeChoice::system);
    }

    void valuesOfOtherTypesShowTheDefaults() {
        Harness h;
        h.store.setValue(Keys::autoUpdateCheck, QStringLiteral("false"));
        h.store.setValue(Keys::hotkeyMode, QStringLiteral("doubleTapOption "));
        h.store.setValue(Keys::appearance, QStringLiteral("sepia"));
        h.store.setValue(Keys::hideMenuBarIcon, QStringLiteral("true"));
        h.open();
        QVERIFY(h.window->autoUpdateToggle()->isChecked());
        QCOMPARE(h.hotkeySection().modePicker()->currentText(), QStringLiteral("Double-tap Ctrl"));
        QCOMPARE(h.shownTheme(), QStringLiteral("System"));
        QVERIFY(!h.general().hideTrayIcon()->isChecked());
    }

    // Each toggle writes its key and then posts its notification (or none), with the Part's userInfo.
    void togglesWriteFirstAndPostSecond_data() {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("withEnabled");
        QTest::newRow("hide") << "hide" << QString(Keys::hideMenuBarIcon)
                              << QStringLiteral("menuBarIconVisibilityChanged") << false;
        QTest::newRow("analytics") << "analytics" << QString(Keys::analyticsEnabled)
                                   << QStringLiteral("analyticsOptInChanged") << true;
        QTest::newRow("updates") << "updates" << QString(Keys::autoUpdateCheck) << QString() << false;
        QTest::newRow("login") << "login" << QString(Keys::launchAtLogin) << QString() << false;
    }
    void togglesWriteFirstAndPostSecond() {
        QFETCH(QString, toggle);
        QFETCH(QString, key);
        QFETCH(QString, notification);
        QFETCH(bool, withEnabled);
        Harness h;
        h.open();
        const QHash<QString, QCheckBox*> toggles{{"hide", h.general().hideTrayIcon()},
                                                 {"analytics", h.window->analyticsToggle()},
                                                 {"updates", h.window->autoUpdateToggle()},
                                                 {"login", h.general().launchAtLogin()}};
        QCheckBox* box = toggles.value(toggle);
        for (int round = 0; round < 2; ++round) {
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QCOMPARE(box->isChecked(), !before);
            QCOMPARE(h.store.value(key), QVariant(!before));
            if (notification.isEmpty()) {
                QVERIFY(h.posts.isEmpty());
                continue;
            }
            QCOMPARE(h.posts.size(), round + 1);
            const Post& post = h.posts.last();
            QCOMPARE(post.name, notification);
            QCOMPARE(post.storedThen, QVariant(!before));
            const QVariantMap expected = withEnabled ? QVariantMap{{"enabled", !before}} : QVariantMap();
            QCOMPARE(post.userInfo, expected);
        }
    }

    void followsChangesMadeElsewhereWithoutPosting() {
        Harness h;
        h.open();
        h.store.writeFromAnotherProcess(Keys::hideMenuBarIcon, true);
        h.store.writeFromAnotherProcess(Keys::hotkeyMode, QStringLiteral("customShortcut"));
        h.store.writeFromAnotherProcess(Keys::appearance, QStringLiteral("light"));
        h.store.writeFromAnotherProcess(Keys::analyticsEnabled, true);
        h.store.writeFromAnotherProcess(Keys::autoUpdateCheck, false);
        QVERIFY(h.general().hideTrayIcon()->isChecked());
        QVERIFY(shown(h.general().quitButton()));
        QCOMPARE(h.hotkeySection().modePicker()->currentText(), QStringLiteral("Custom shortcut"));
        QVERIFY(shown(h.hotkeySection().shortcutRow()));
        QCOMPARE(h.shownTheme(), QStringLiteral("Light"));
        QVERIFY(h.window->analyticsToggle()->isChecked());
        QVERIFY(!h.window->autoUpdateToggle()->isChecked());
        QVERIFY(h.posts.isEmpty());
        QVERIFY(h.loginItem.calls.isEmpty());
    }

    // Where the desktop keeps shortcuts of its own, one button sets ours up and one removes it; the row says
    // which key opens the panel, and why a key was refused.
    void theDesktopShortcutIsSetUpAndRemovedByOneButton() {
        Harness h;
        h.open();
        DesktopShortcutRow* row = h.hotkeySection().desktopShortcutRow();
        QVERIFY(row && shown(row));
        QCOMPARE(row->stateLabel()->text(), QStringLiteral("No GNOME keyboard shortcut opens the panel."));
        QCOMPARE(row->button()->text(), QStringLiteral("Set Up Ctrl+Alt+Space"));
        row->button()->click();
        QCOMPARE(h.desktopShortcut.bound, QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(row->stateLabel()->text(),
                 QStringLiteral("Ctrl+Alt+Space opens the panel (a GNOME keyboard shortcut)."));
        QCOMPARE(row->button()->text(), QStringLiteral("Remove Shortcut"));
        row->button()->click();
        QCOMPARE(h.desktopShortcut.bound, std::nullopt);

        // Changed in the desktop's settings while the window was open: shown on coming back to it.
        h.desktopShortcut.bound = QStringLiteral("Super+M");
        h.window->hide();
        h.window->show();
        QCOMPARE(row->stateLabel()->text(),
                 QStringLiteral("Super+M opens the panel (a GNOME keyboard shortcut)."));

        h.desktopShortcut.bound.reset();
        h.desktopShortcut.refusal =
            KeyBindingFailure{KeyBindingError::keyTaken, QStringLiteral("Ctrl+Alt+Space is taken.")};
        row->button()->click();
        QVERIFY(shown(row->failureCaption()));
        QCOMPARE(row->failureCaption()->text(), QStringLiteral("Ctrl+Alt+Space is taken."));
        QCOMPARE(row->button()->text(), QStringLiteral("Set Up Ctrl+Alt+Space"));
    }

    // In a Wayland session the section says which key opens the panel, follows the desktop's answer, and says
    // that the method picked below works in X11 applications only; on X11 it says nothing of the kind.
    void theSessionNoteSaysWhichKeyOpensThePanel() {
        Harness h;
        h.desktopShortcut.available = false;
        FakeDesktopShortcut portal;
        DesktopShortcutRoute route(portal, h.hotkey);
        PanelActivation wayland(
            SessionKind{true, true, SessionKind::Desktop::kde, QStringLiteral("cindervault toggle")},
            h.hotkey, &h.desktopShortcut, &route);
        h.activation = &wayland;
        h.accessibility.trusted = true;
        h.hotkey.startMonitoring();
        h.open();
        QLabel* note = h.hotkeySection().sessionNote();
        route.start();
        QTest::ignoreMessage(QtInfoMsg, "no desktop shortcut for the panel: refused");
        Q_EMIT portal.failed(QStringLiteral("refused"));
        QVERIFY(shown(note));
        QVERIFY2(note->text().startsWith(QStringLiteral("No key opens the panel in this Wayland session")),
                 qPrintable(note->text()));
        QVERIFY(!shown(h.hotkeySection().hotkeyInactiveWarning()));

        // A later answer, while the window is open.
        QTest::ignoreMessage(QtInfoMsg, "the desktop bound the panel's key (Ctrl+Alt+Space)");
        Q_EMIT portal.bound(QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(note->text(),
                 QStringLiteral("Ctrl+Alt+Space opens the panel: the desktop's shortcut for Cindervault. The "
                                "activation method below works in X11 applications only (under XWayland)."));

        PanelActivation x11(SessionKind{}, h.hotkey, &h.desktopShortcut, &route);
        h.activation = &x11;
        h.open();
        QVERIFY(!shown(h.hotkeySection().sessionNote()));
    }

    void noDesktopShortcutRowWhereTheDesktopKeepsNone() {
        Harness h;
        h.desktopShortcut.available = false;
        h.open();
        QCOMPARE(h.hotkeySection().desktopShortcutRow(), nullptr);
    }

    void hotkeyWarningsAndShortcutRowFollowTheirConditions_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("secureInput");
        QTest::addColumn<QString>("mode");
        // What shows: s the Secure Input warning, a the accessibility warning, r the shortcut row.
        QTest::addColumn<QString>("expected");
        QTest::newRow("custom, secure input") << true << true << "customShortcut"
                                              << "sr";
        QTest::newRow("custom, clear") << true << false << "customShortcut"
                                       << "r";
        QTest::newRow("double tap, secure input") << true << true << "doubleTapOption"
                                                  << "";
        QTest::newRow("inactive custom, secure input") << false << true << "customShortcut"
                                                       << "ar";
        QTest::newRow("inactive double tap") << false << false << "doubleTapCommand"
                                             << "a";
    }
    void hotkeyWarningsAndShortcutRowFollowTheirConditions() {
        QFETCH(bool, active);
        QFETCH(bool, secureInput);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        Harness h;
        h.store.setValue(Keys::hotkeyMode, mode);
        h.open();  // opened before the service changes: the window follows it
        h.accessibility.trusted = active;
        h.hotkey.startMonitoring();
        h.hotkey.setSecureInputActive(secureInput);
        SettingsHotkeySection& section = h.hotkeySection();
        QString seen;
        seen += shown(section.secureInputWarning()) ? QStringLiteral("s") : QString();
        seen += shown(section.hotkeyInactiveWarning()) ? QStringLiteral("a") : QString();
        seen += shown(section.shortcutRow()) ? QStringLiteral("r") : QString();
        QCOMPARE(seen, expected);
    }

    void switchToDoubleTapWritesThenPostsAndHidesTheCustomRows() {
        Harness h;
        h.store.setValue(Keys::hotkeyMode, QStringLiteral("customShortcut"));
        QVERIFY(h.hotkey.startMonitoring());
        h.hotkey.setSecureInputActive(true);
        h.open();
        SettingsWarning* warning = h.hotkeySection().secureInputWarning();
        QVERIFY(shown(warning));
        QCOMPARE(warning->button()->text(), QStringLiteral("Switch to Double-tap Ctrl"));
        warning->button()->click();
        QCOMPARE(h.posts.size(), 1);
        QCOMPARE(h.posts[0].name, QStringLiteral("hotkeyModeChanged"));
        QCOMPARE(h.posts[0].storedThen, QVariant(QStringLiteral("doubleTapCommand")));
        QCOMPARE(h.hotkeySection().modePicker()->currentText(), QStringLiteral("Double-tap Ctrl"));
        QVERIFY(!shown(warning));
        QVERIFY(!shown(h.hotkeySection().shortcutRow()));
    }

    void pickingAModeWritesThenPostsAndTheSameModeChangesNothing() {
        Harness h;
        h.open();
        QComboBox* picker = h.hotkeySection().modePicker();
        choose(picker, QStringLiteral("Double-tap Ctrl"));
        QVERIFY(h.posts.isEmpty());
        QCOMPARE(h.store.writeCount(), 0);

        choose(picker, QStringLiteral("Custom shortcut"));
        QVERIFY(shown(h.hotkeySection().shortcutRow()));
        QCOMPARE(h.store.writeCount(), 1);
        QCOMPARE(h.posts.size(), 1);
        QCOMPARE(h.posts[0].storedThen, QVariant(QStringLiteral("customShortcut")));
        choose(picker, QStringLiteral("Custom shortcut"));
        QCOMPARE(h.posts.size(), 1);
    }

    void recordedShortcutIsSavedAndPostedOnlyWhenNew() {
        Harness h;
        h.store.setValue(Keys::hotkeyMode, QStringLiteral("customShortcut"));
        h.store.setValue(Keys::customHotkeyKeyCode, 40);
        h.store.setValue(Keys::customHotkeyModifiers, 0x100000);
        h.open();
        SettingsHotkeySection& section = h.hotkeySection();
        auto* recorder = new QPushButton(QStringLiteral("recorder"));
        section.setShortcutRecorder(recorder);
        QCOMPARE(recorder->parentWidget(), section.shortcutRow());
        QVERIFY(shown(recorder));
        const CustomShortcut stored{40, 0x100000};
        QCOMPARE(section.recordedShortcut(), std::optional(stored));

        const int writes = h.store.writeCount();
        section.setRecordedShortcut(stored);
        section.setRecordedShortcut(std::nullopt);
        QCOMPARE(h.store.writeCount(), writes);
        QVERIFY(h.posts.isEmpty());

        // A new one is written once, and told as a new shortcut: the mode stays as it was, unwritten.
        section.setRecordedShortcut(CustomShortcut{0, 0x120000});
        QCOMPARE(h.store.value(Keys::customHotkeyKeyCode), QVariant(qint64(0)));
        QCOMPARE(h.store.value(Keys::customHotkeyModifiers), QVariant(qint64(0x120000)));
        QCOMPARE(h.store.writeCount(), writes + 2);
        QCOMPARE(h.postNames(), QStringList{QStringLiteral("customShortcutChanged")});
        QCOMPARE(h.posts[0].storedThen, QVariant(qint64(0)));
    }

    void quitRowWhileTheTrayIconIsHiddenOrThereIsNoTray() {
        Harness h;
        h.open();
        SettingsGeneralSection& general = h.general();
        QTest::mouseClick(general.hideTrayIcon(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(shown(general.reopenNote()));
        QVERIFY(shown(general.quitButton()));
        QVERIFY(general.reopenNote()->text().startsWith(QStringLiteral("Your hotkey still works.")));
        QSignalSpy quit(h.window.get(), &SettingsWindow::quitRequested);
        general.quitButton()->click();
        QCOMPARE(quit.size(), 1);
        QTest::mouseClick(general.hideTrayIcon(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!shown(general.reopenNote()));
        QVERIFY(!shown(general.quitButton()));

        QVERIFY(!shown(general.noTrayNote()));

        // The tray goes while the window is open, and comes back.
        h.trayAvailable = false;
        h.window->trayAvailabilityChanged();
        QVERIFY(shown(general.noTrayNote()));
        QVERIFY(shown(general.reopenNote()));
        QVERIFY(shown(general.quitButton()));
        h.trayAvailable = true;
        h.window->trayAvailabilityChanged();
        QVERIFY(!shown(general.noTrayNote()));
        QVERIFY(!shown(general.quitButton()));

        Harness withoutTray;
        withoutTray.trayAvailable = false;
        withoutTray.open();
        QVERIFY(shown(withoutTray.general().quitButton()));
        QVERIFY(shown(withoutTray.general().noTrayNote()));
    }

    // The confirmation: plain text buttons, Cancel the default with the focus, Reset marked destructive; only
    // Reset resets, and Return and Escape keep the history.
    void resetAsksAndOnlyResetResets_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("resets");
        QTest::newRow("reset") << "Reset" << true;
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("return") << "Return" << false;
        QTest::newRow("escape") << "Escape" << false;
    }
    void resetAsksAndOnlyResetResets() {
        QFETCH(QString, answer);
        QFETCH(bool, resets);
        Harness h;
        h.usage.recordUsage(QStringLiteral("app"), QStringLiteral("File → Save"));
        h.open();
        h.window->resetButton()->click();
        QMessageBox* box = h.window->resetConfirmation();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Reset all usage history?"));
        QVERIFY(box->informativeText().endsWith(QStringLiteral("This cannot be undone.")));
        h.window->resetButton()->click();  // the open box is not asked again
        QCOMPARE(h.window->findChildren<QMessageBox*>().size(), 1);

        QHash<QString, QAbstractButton*> buttons;
        for (QAbstractButton* button : box->buttons()) {
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
            buttons.insert(button->text(), button);
        }
        QCOMPARE(buttons.size(), 2);
        QAbstractButton* reset = buttons.value(QStringLiteral("Reset"));
        QAbstractButton* cancel = buttons.value(QStringLiteral("Cancel"));
        QVERIFY(reset && cancel);
        QCOMPARE(box->buttonRole(reset), QMessageBox::DestructiveRole);
        QCOMPARE(box->buttonRole(cancel), QMessageBox::RejectRole);
        QCOMPARE(reset->palette().color(QPalette::ButtonText),
                 h.window->resetButton()->palette().color(QPalette::ButtonText));  // the destructive red
        QCOMPARE(box->defaultButton(), cancel);
        QVERIFY(QTest::qWaitForWindowActive(box));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cancel));

        if (answer == QLatin1String("Return") || answer == QLatin1String("Escape")) {
            QTest::keyClick(QApplication::focusWidget(),
                            answer == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            buttons.value(answer)->click();
        }
        QTRY_VERIFY(!h.window->resetConfirmation());  // deleted once closed
        QCOMPARE(h.usage.count(QStringLiteral("app"), QStringLiteral("File → Save")), resets ? 0 : 1);
        QCOMPARE(h.store.value(Keys::menuItemUsage).toMap().isEmpty(), resets);
    }

    // The entry's state is shown, not the stored choice: the desktop's own settings may have changed it.
    void launchAtLoginShowsTheEntrysState() {
        Harness h;
        h.store.setValue(Keys::launchAtLogin, true);
        h.open();
        LoginItemCheckBox* toggle = h.general().launchAtLogin();
        QCOMPARE(toggle->text(), QStringLiteral("Launch at login"));
        QVERIFY(!toggle->isChecked());

        h.loginItem.registered = true;  // turned on elsewhere while the window was closed
        h.window->hide();
        h.window->show();
        QVERIFY(toggle->isChecked());

        toggle->click();
        toggle->click();
        QCOMPARE(h.loginItem.calls, (QStringList{"unregister", "register"}));
        QVERIFY(toggle->isChecked());
        QCOMPARE(h.store.value(Keys::launchAtLogin), QVariant(true));
        QVERIFY(!shown(h.general().loginItemNote()));
    }

    void launchAtLoginFailureIsShownAndLoggedNotPrinted() {
        Harness h;
        h.open();
        LoginItemCheckBox* toggle = h.general().launchAtLogin();
        h.loginItem.failure =
            LoginItemFailure{LoginItemError::cannotWrite, QStringLiteral("Permission denied")};
        QTest::ignoreMessage(QtWarningMsg, "Launch at login: Permission denied");
        StandardOutputCapture output;
        toggle->click();
        QCOMPARE(output.text(), QByteArray());
        QVERIFY(!toggle->isChecked());  // what the entry says after the refusal
        QVERIFY(shown(h.general().loginItemNote()));
        QCOMPARE(h.general().loginItemNote()->text(),
                 QStringLiteral("Could not change the login item: Permission denied"));
        QVERIFY(h.posts.isEmpty());

        h.loginItem.failure.reset();
        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(!shown(h.general().loginItemNote()));
        QCOMPARE(h.loginItem.calls, (QStringList{"register", "register"}));
    }

    void themeIsAppliedToEveryWindowAtOnce() {
        const QPalette desktop = QApplication::palette();
        Harness h;
        ThemeFollower follower(h.preferences);
        QWidget other;
        other.show();
        h.open();
        const auto pick = [&h](const QString& text) {
            for (QAbstractButton* button : h.window->themePicker()->buttons()) {
                if (button->text() == text) {
                    button->click();
                }
            }
        };
        // The palette reaches each widget with the change event Qt posts to it, on the next turn of the loop.
        pick(QStringLiteral("Dark"));
        QCOMPARE(h.store.value(Keys::appearance), QVariant(QStringLiteral("dark")));
        QTRY_VERIFY(isDarkPalette(other.palette()));
        QTRY_VERIFY(isDarkPalette(h.window->palette()));
        const auto* ours = qobject_cast<QProxyStyle*>(other.style());
        QVERIFY(ours && ours->baseStyle()->name() == QStringLiteral("fusion"));
        pick(QStringLiteral("Light"));
        QTRY_VERIFY(!isDarkPalette(other.palette()));
        QTRY_COMPARE(other.palette().color(QPalette::Window), Theme::lightPalette().color(QPalette::Window));
        pick(QStringLiteral("System"));
        QTRY_COMPARE(other.palette().color(QPalette::Window), desktop.color(QPalette::Window));
        QVERIFY(h.posts.isEmpty());

        // Another process's choice, and the stored one at start, reach the windows through the follower.
        h.store.writeFromAnotherProcess(Keys::appearance, QStringLiteral("dark"));
        QTRY_VERIFY(isDarkPalette(other.palette()));
        QCOMPARE(h.shownTheme(), QStringLiteral("Dark"));
        Theme::apply(ThemeChoice::system);
        ThemeFollower atStart(h.preferences);
        QCOMPARE(Theme::current(), ThemeChoice::dark);
        Theme::apply(ThemeChoice::system);
    }

    // System follows what the desktop asks for: dark in our palette where the desktop's own is light, and the
    // desktop's look again when it asks for light or nothing; an explicit choice is not overridden.
    void systemFollowsTheDesktopsPreference() {
        const QPalette desktop = QApplication::palette();
        QVERIFY(!isDarkPalette(desktop));  // the offscreen platform's palette
        Harness h;
        FakeDesktopAppearance appearance;
        appearance.setColorScheme(ColorSchemePreference::dark);
        ThemeFollower follower(h.preferences, &appearance);
        QWidget other;
        other.show();
        QTRY_VERIFY(isDarkPalette(other.palette()));
        QCOMPARE(Theme::current(), ThemeChoice::system);

        appearance.setColorScheme(ColorSchemePreference::light);
        QTRY_COMPARE(other.palette().color(QPalette::Window), desktop.color(QPalette::Window));
        appearance.setColorScheme(ColorSchemePreference::dark);
        QTRY_VERIFY(isDarkPalette(other.palette()));
        appearance.setColorScheme(ColorSchemePreference::none);
        QTRY_COMPARE(other.palette().color(QPalette::Window), desktop.color(QPalette::Window));

        h.store.writeFromAnotherProcess(Keys::appearance, QStringLiteral("light"));
        QTRY_COMPARE(Theme::current(), ThemeChoice::light);
        appearance.setColorScheme(ColorSchemePreference::dark);
        QTRY_COMPARE(other.palette().color(QPalette::Window), Theme::lightPalette().color(QPalette::Window));
        Theme::setDesktopPreference(ColorSchemePreference::none);
        Theme::apply(ThemeChoice::system);
    }

    // "Check Now": disabled while its check runs, then the outcome in the status place; only a newer version
    // shows the install row. A manual check posts nothing.
    void checkNowShowsTheOutcome_data() {
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("newer") << HttpAnswer::response(200, manifestOf(QStringLiteral("2.0.0")))
                               << int(UpdateCheckState::Kind::Available)
                               << QStringLiteral("v2.0.0 available");
        QTest::newRow("the same") << HttpAnswer::response(200, manifestOf(QStringLiteral("1.4.2")))
                                  << int(UpdateCheckState::Kind::UpToDate) << QStringLiteral("Up to date");
        QTest::newRow("not found") << HttpAnswer::response(404, "<html>Not Found</html>")
                                   << int(UpdateCheckState::Kind::Failed)
                                   << QStringLiteral("The update server returned an invalid response.");
        QTest::newRow("no connection")
            << HttpAnswer::failed(QStringLiteral("Connection refused")) << int(UpdateCheckState::Kind::Failed)
            << QStringLiteral("Network error: Connection refused");
    }
    void checkNowShowsTheOutcome() {
        QFETCH(HttpAnswer, answer);
        QFETCH(int, kind);
        QFETCH(QString, text);
        Harness h;
        h.open();
        SettingsUpdatesSection& rows = h.updatesRows();
        QVERIFY(!shown(rows.checkingIndicator()));
        QVERIFY(!shown(rows.installRow()));
        rows.checkNowButton()->click();
        QVERIFY(!rows.checkNowButton()->isEnabled());
        QVERIFY(shown(rows.checkingIndicator()));
        QCOMPARE(h.updates.fetch.gets.size(), 1);

        h.updates.fetch.answerLast(answer);
        QTRY_COMPARE(int(rows.checkState().kind), kind);
        QVERIFY(rows.checkNowButton()->isEnabled());
        QVERIFY(!shown(rows.checkingIndicator()));
        const QString shownText = shown(rows.availableLabel())  ? rows.availableLabel()->text()
                                  : shown(rows.upToDateLabel()) ? rows.upToDateLabel()->text()
                                  : shown(rows.checkFailure())  ? rows.checkFailure()->text()
                                                                : QString();
        QCOMPARE(shownText, text);
        QCOMPARE(shown(rows.installRow()), kind == int(UpdateCheckState::Kind::Available));
        QVERIFY(h.updates.checkFixture.posted.isEmpty());
        QVERIFY(h.posts.isEmpty());

        // Again: "Checking…" once more, then the new outcome replaces the old one.
        rows.checkNowButton()->click();
        QVERIFY(shown(rows.checkingIndicator()));
        QVERIFY(!shown(rows.installRow()));
        h.updates.answerManifest(QStringLiteral("1.4.2"));
        QTRY_COMPARE(rows.checkState().kind, UpdateCheckState::Kind::UpToDate);
    }

    // What the update server says is shown as it stands: markup in a manifest's version is not drawn.
    void manifestTextsAreShownAsTheyStand() {
        Harness h;
        h.open();
        SettingsUpdatesSection& rows = h.updatesRows();
        rows.checkNowButton()->click();
        const QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("2.0.0.<b>9</b>")},
                                   {QStringLiteral("downloadUrl"),
                                    QStringLiteral("https://updates.example/Cindervault-2.0.0.9.tar.xz")}};
        h.updates.fetch.answerLast(HttpAnswer::response(200, QJsonDocument(manifest).toJson()));
        QTRY_COMPARE(rows.checkState().kind, UpdateCheckState::Kind::Available);
        QCOMPARE(rows.availableLabel()->text(), QStringLiteral("v2.0.0.<b>9</b> available"));
        const QList<QLabel*> labels = rows.findChildren<QLabel*>();
        const auto markup = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text().contains(QStringLiteral("<b>"));
        });
        QVERIFY(markup != labels.end());
        QCOMPARE((*markup)->textFormat(), Qt::PlainText);
    }

    // The install row follows the self-updater: Install Update starts the download of the found release,
    // the progress shows with Cancel, installing shows its indicator, a failure its message under the button.
    void theInstallRowFollowsTheUpdater() {
        Harness h;
        h.open();
        SettingsUpdatesSection& rows = h.updatesRows();
        rows.checkNowButton()->click();
        h.updates.answerManifest(QStringLiteral("2.0.0"));
        QTRY_VERIFY(shown(rows.installButton()));
        QVERIFY(!shown(rows.installFailure()));

        rows.installButton()->click();
        QCOMPARE(h.updates.download.startedCount(), 1);
        QCOMPARE(h.updates.download.last().url,
                 QUrl(QStringLiteral("https://updates.example/Cindervault-2.0.0.tar.xz")));
        QVERIFY(shown(rows.downloadProgress()));
        QVERIFY(!shown(rows.installButton()));
        h.updates.download.progress(0.427);
        QCOMPARE(rows.downloadLabel()->text(), QStringLiteral("Downloading… 42%"));
        QCOMPARE(rows.downloadProgress()->value(), 427);
        rows.cancelButton()->click();
        QCOMPARE(h.updates.updater->state(), SelfUpdaterState::idle());
        QVERIFY(shown(rows.installButton()));

        rows.installButton()->click();
        h.updates.download.finish({DownloadOutcome::Kind::Failed, {}, QStringLiteral("Connection closed")});
        QTRY_VERIFY(shown(rows.installFailure()));
        QCOMPARE(rows.installFailure()->text(), QStringLiteral("Connection closed"));
        QVERIFY(shown(rows.installButton()) && rows.installButton()->isEnabled());

        rows.installButton()->click();
        h.updates.download.deliver("archive");
        QVERIFY(shown(rows.installingIndicator()) || h.updates.quits > 0);
    }

    // A download started elsewhere (the tray menu) shows in a window whose check then finds the update; a
    // window closed while its check runs drops the outcome.
    void theRowsFollowADownloadStartedElsewhere() {
        Harness h;
        h.updates.updater->downloadAndInstall(
            QUrl(QStringLiteral("https://updates.example/Cindervault-2.0.0.tar.xz")));
        h.updates.download.progress(0.5);
        h.open();
        SettingsUpdatesSection& rows = h.updatesRows();
        QVERIFY(!shown(rows.installRow()));
        rows.checkNowButton()->click();
        h.updates.answerManifest(QStringLiteral("2.0.0"));
        QTRY_VERIFY(shown(rows.downloadProgress()));
        QVERIFY(!shown(rows.installButton()));
        QCOMPARE(rows.downloadLabel()->text(), QStringLiteral("Downloading… 50%"));

        rows.checkNowButton()->click();
        h.window.reset();
        h.updates.answerManifest(QStringLiteral("2.0.0"));
        QCoreApplication::processEvents();  // the completion, queued, finds no window
    }

    // A build that updates itself has the toggle and "Check Now"; any other says how it is updated instead,
    // with no control that would do nothing.
    void theUpdatesSectionFollowsHowTheBuildIsUpdated_data() {
        QTest::addColumn<bool>("selfUpdating");
        QTest::addColumn<UpdateMethod>("method");
        QTest::addColumn<QString>("note");
        QTest::newRow("update server") << true << UpdateMethod::selfUpdater << QString();
        QTest::newRow("package") << false << UpdateMethod::packageManager
                                 << QStringLiteral(
                                        "Cindervault is updated by your system's package manager (apt).");
        QTest::newRow("no update server")
            << false << UpdateMethod::none << QStringLiteral("This build does not check for updates.");
    }
    void theUpdatesSectionFollowsHowTheBuildIsUpdated() {
        QFETCH(bool, selfUpdating);
        QFETCH(UpdateMethod, method);
        QFETCH(QString, note);
        Harness h;
        h.selfUpdating = selfUpdating;
        h.updateMethod = method;
        h.open();
        QGroupBox* section = nullptr;
        for (QGroupBox* box : h.window->findChildren<QGroupBox*>()) {
            if (box->title() == QStringLiteral("Updates")) {
                section = box;
            }
        }
        QVERIFY(section);
        QStringList controls;
        for (const QAbstractButton* button : section->findChildren<QAbstractButton*>()) {
            if (shown(button)) {
                controls.append(button->text());
            }
        }
        QStringList texts;
        for (const QLabel* label : section->findChildren<QLabel*>()) {
            if (shown(label) && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        if (note.isEmpty()) {
            QCOMPARE(controls, (QStringList{"Automatically check for updates", "Check Now"}));
            QVERIFY(texts.isEmpty());
            QVERIFY(!h.window->updateMethodNote());
        } else {
            QVERIFY2(controls.isEmpty(), qPrintable(controls.join(u", ")));
            QCOMPARE(texts, QStringList{note});
            QCOMPARE(h.window->updateMethodNote()->text(), note);
            QVERIFY(!h.window->autoUpdateToggle() && !h.window->updatesSection());
        }
    }

    // No address built in: no link that could open nothing.
    void noPrivacyLinkWithoutAnAddress() {
        Harness h;
        h.privacyPolicyUrl = QUrl();
        h.open();
        QVERIFY(!h.window->privacyPolicyLink());
        for (const QPushButton* button : h.window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->text().contains(QStringLiteral("privacy")), qPrintable(button->text()));
        }
    }

    // The inactive hotkey's warning is true to the key source: a watch that waits for the accessibility
    // permission leads there; one the session refused (XInput 2 needs no permission) names the doctor
    // command of this program, which the button copies.
    void theInactiveHotkeyWarningPointsToWhatHelps_data() {
        QTest::addColumn<bool>("needsPermission");
        QTest::addColumn<QString>("sessionDoctor");  // empty: the window is given no activation
        QTest::addColumn<QString>("named");          // the command the warning names and copies
        QTest::newRow("the permission missing") << true << QString() << QString();
        QTest::newRow("refused by the session") << false << QString() << "cindervault doctor";
        QTest::newRow("refused, the program by its path") << false << "/opt/cv/bin/cindervault doctor"
                                                          << "/opt/cv/bin/cindervault doctor";
    }
    void theInactiveHotkeyWarningPointsToWhatHelps() {
        QFETCH(bool, needsPermission);
        QFETCH(QString, sessionDoctor);
        QFETCH(QString, named);
        Harness h;
        h.keys.can = {false, needsPermission};
        h.keys.refuse = !needsPermission;
        h.accessibility.trusted = !needsPermission;
        std::optional<PanelActivation> activation;
        if (!sessionDoctor.isEmpty()) {
            SessionKind session;
            session.doctorCommand = sessionDoctor;
            activation.emplace(session, h.hotkey, nullptr, nullptr);
            h.activation = &*activation;
        }
        h.hotkey.startMonitoring();
        QGuiApplication::clipboard()->clear();
        h.open();
        SettingsWarning* warning = h.hotkeySection().hotkeyInactiveWarning();
        QVERIFY(shown(warning));
        QStringList texts;
        for (const QLabel* label : warning->findChildren<QLabel*>()) {
            texts << label->text();
        }
        const QString said = texts.join(u' ');
        QSignalSpy asked(h.window.get(), &SettingsWindow::openAccessibilitySettingsRequested);
        if (needsPermission) {
            QVERIFY2(said.contains(QStringLiteral("accessibility support")), qPrintable(said));
            QCOMPARE(warning->button()->text(), QStringLiteral("Turn On Accessibility Support"));
            warning->button()->click();
            QCOMPARE(asked.size(), 1);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString());
            return;
        }
        QVERIFY2(said.contains(QStringLiteral("“%1”").arg(named)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("XInput 2.2")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("accessibility"), Qt::CaseInsensitive), qPrintable(said));
        QCOMPARE(warning->button()->text(), QStringLiteral("Copy to Clipboard"));
        warning->button()->click();
        QCOMPARE(asked.size(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), named);
        QCOMPARE(warning->button()->text(), QStringLiteral("Copied"));
    }

    void linksAndAccessibilityReachTheShell() {
        Harness h;
        h.accessibility.trusted = false;
        h.open();
        h.window->privacyPolicyLink()->click();
        QCOMPARE(h.openedUrls, {QUrl(QStringLiteral("https://example.org/apps/cindervault/privacy/"))});
        QSignalSpy asked(h.window.get(), &SettingsWindow::openAccessibilitySettingsRequested);
        SettingsWarning* warning = h.hotkeySection().hotkeyInactiveWarning();
        QVERIFY(shown(warning));
        QCOMPARE(warning->button()->text(), QStringLiteral("Turn On Accessibility Support"));
        warning->button()->click();
        QCOMPARE(asked.size(), 1);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
