#include "app/AboutWindow.h"
#include "app/DesktopShortcutRow.h"
#include "app/OnboardingWindow.h"
#include "app/PanelOpeningTexts.h"
#include "app/SettingsHotkeySection.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutRecorder.h"
#include "app/StatusMenu.h"
#include "hotkey/DesktopShortcutRoute.h"
#include "hotkey/PanelActivation.h"
#include "panel/MenuItemRowDelegate.h"
#include "settings/PreferenceKeys.h"
#include "support/FakeAccessibility.h"
#include "support/FakeDesktopKeyBinding.h"
#include "support/FakeDesktopShortcut.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeLoginItem.h"
#include "support/FakeSystemInfo.h"
#include "support/ForeignWording.h"
#include "support/ManualClock.h"
#include "support/MemoryPreferenceStore.h"
#include "support/PanelFixture.h"
#include "support/ScriptedKeyEventSource.h"
#include "support/SettingsWindowServices.h"
#include "support/UpdateStack.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

using namespace cv;
using namespace cv::testing;

namespace {

// ---- What the eye sees: contrast as WCAG 2 measures it, on the window's pixels ----

qreal luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const qreal c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

qreal contrast(QRgb a, QRgb b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The colour most of `area` has: what the text or indicator there lies on.
QRgb backgroundOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return most;
}

// The contrast of the strongest mark in `area` (a glyph's stem, an outline) with what it lies on. Antialiased
// edges are weaker, so this is what the text's own colour reaches.
qreal strongestContrast(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty()) {
        return 0;
    }
    const QRgb background = backgroundOf(image, inside);
    qreal strongest = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            strongest = qMax(strongest, contrast(image.pixel(x, y), background));
        }
    }
    return strongest;
}

// Large text (18 pt, or 14 pt bold) needs less.
qreal neededForText(const QFont& font) {
    const qreal points = QFontInfo(font).pointSizeF();
    const bool large = points >= 18 || (points >= 14 && font.weight() >= QFont::Bold);
    return large ? 3.0 : 4.5;
}
constexpr qreal neededForIndicator = 3.0;

// ---- A window's faults ----

// Texts cut on purpose where they do not fit, with the whole shown another way.
const QStringList elidedOnPurpose = {QStringLiteral("footerSource")};

QString describe(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        text = box->title();
    } else if (const auto* picker = qobject_cast<const QComboBox*>(widget)) {
        text = picker->currentText();
    }
    text = text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// The widgets of `window` that the user sees. A stacked page that is not the current one is "visible to" the
// window all the same: what lies inside a hidden page is not shown.
QList<QWidget*> shownWidgets(QWidget& window) {
    QList<QWidget*> shown;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        bool visible = widget->isVisibleTo(&window);
        for (const QWidget* w = widget; visible && w && w != &window; w = w->parentWidget()) {
            visible = w->isVisible();
        }
        if (visible) {
            shown << widget;
        }
    }
    return shown;
}

// Every text of `window` that the user sees or can reach: its title, what its shown widgets say, every entry
// of a picker and every tooltip.
QStringList shownTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* widget : shownWidgets(window)) {
        texts << widget->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            texts << box->title();
        } else if (const auto* picker = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < picker->count(); ++i) {
                texts << picker->itemText(i);
            }
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            texts << field->text() << field->placeholderText();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts among `texts` that have another platform's wording, each with what it has.
QStringList foreignTexts(const QStringList& texts) {
    QStringList faults;
    for (const QString& text : texts) {
        const QStringList found = foreignWordingIn(text);
        if (!found.isEmpty()) {
            faults << QStringLiteral("\"%1\" has %2").arg(text, found.join(QStringLiteral(", ")));
        }
    }
    return faults;
}

class LookInspection {
public:
    LookInspection(QWidget& window, const QImage& image) : window_(window), image_(image) {}

    QStringList faults() {
        for (QWidget* widget : shownWidgets(window_)) {
            inspect(*widget);
        }
        return faults_;
    }

private:
    void inspect(QWidget& widget) {
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            inspectLabel(*label);
        } else if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
            inspectIndicatedButton(*check, QStyle::SE_CheckBoxIndicator, QStyle::SE_CheckBoxContents);
        } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
            inspectIndicatedButton(*radio, QStyle::SE_RadioButtonIndicator, QStyle::SE_RadioButtonContents);
        } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
            inspectPushButton(*button);
        } else if (auto* tool = qobject_cast<QToolButton*>(&widget)) {
            checkContrast(*tool, tool->rect(), neededForIndicator, "symbol");
        } else if (auto* picker = qobject_cast<QComboBox*>(&widget)) {
            checkContained(*picker);
            if (picker->minimumSizeHint().width() > picker->width()) {
                faults_ << QStringLiteral("%1 is cut").arg(describe(picker));
            }
            checkContrast(*picker, picker->rect().marginsRemoved(QMargins(4, 4, 4, 4)),
                          neededForText(picker->font()), "text");
        } else if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
            const bool placeholder = field->text().isEmpty();
            checkContrast(widget, field->rect().marginsRemoved(QMargins(2, 2, 2, 2)),
                          neededForText(field->font()), placeholder ? "placeholder" : "text");
        } else if (auto* box = qobject_cast<QGroupBox*>(&widget)) {
            inspectGroupTitle(*box);
        } else if (auto* scroll = qobject_cast<QScrollArea*>(&widget)) {
            if (scroll->verticalScrollBar()->isVisible()) {
                faults_ << QStringLiteral("the window scrolls: its content is taller than the window");
            }
        } else if (auto* list = qobject_cast<QListView*>(&widget)) {
            inspectResultRows(*list);
        }
    }

    void inspectLabel(QLabel& label) {
        if (!label.pixmap().isNull()) {
            checkContrast(label, label.rect(), neededForIndicator, "symbol");
            return;
        }
        if (label.text().isEmpty()) {
            return;
        }
        checkContained(label);
        if (!elidedOnPurpose.contains(label.objectName())) {
            const QSize room = label.size();
            const bool fits = label.wordWrap() ? label.heightForWidth(room.width()) <= room.height()
                                               : label.sizeHint().width() <= room.width() &&
                                                     label.sizeHint().height() <= room.height();
            if (!fits) {
                faults_ << QStringLiteral("%1 is cut: %2×%3 given, %4×%5 needed")
                               .arg(describe(&label))
                               .arg(room.width())
                               .arg(room.height())
                               .arg(label.sizeHint().width())
                               .arg(label.wordWrap() ? label.heightForWidth(room.width())
                                                     : label.sizeHint().height());
            }
        }
        checkContrast(label, label.contentsRect(), neededForText(label.font()), "text");
    }

    void inspectIndicatedButton(QAbstractButton& button, QStyle::SubElement indicator,
                                QStyle::SubElement contents) {
        checkFits(button);
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        checkContrast(button, button.style()->subElementRect(indicator, &option, &button), neededForIndicator,
                      "indicator", button.rect());
        checkContrast(button, button.style()->subElementRect(contents, &option, &button),
                      neededForText(button.font()), "text");
    }

    void inspectPushButton(QPushButton& button) {
        if (button.text().isEmpty()) {
            return;
        }
        checkFits(button);
        // Inside the frame, which has a contrast of its own.
        const QMargins frame = button.isFlat() ? QMargins() : QMargins(4, 4, 4, 4);
        checkContrast(button, button.rect().marginsRemoved(frame), neededForText(button.font()), "text");
    }

    void inspectGroupTitle(QGroupBox& box) {
        if (box.title().isEmpty()) {
            return;
        }
        QStyleOptionGroupBox option;
        option.initFrom(&box);
        option.text = box.title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
        QFont bold = box.font();
        bold.setBold(true);
        if (QFontMetrics(bold).horizontalAdvance(box.title()) > box.width()) {
            faults_ << QStringLiteral("%1 is cut").arg(describe(&box));
        }
        checkContrast(box, title, neededForText(box.font()), "title");
    }

    // The rows of the results: each text on what it lies on (the selection, a shortcut's badge).
    void inspectResultRows(QListView& list) {
        const MenuItemRow row;
        QAbstractItemModel* model = list.model();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, 0);
            const QRect cell = list.visualRect(index);
            if (!list.viewport()->rect().intersects(cell)) {
                continue;
            }
            const MenuItemRow::Content content = MenuItemRowDelegate::contentOf(index);
            const MenuItemRow::Layout shape = row.layout(content, cell);
            const auto inRow = [&](const QRectF& rect, const char* what) {
                checkContrast(
                    *list.viewport(), rect.toAlignedRect(), 4.5,
                    qPrintable(QStringLiteral("row %1's %2").arg(content.title, QLatin1String(what))));
            };
            inRow(shape.title.rect, "title");
            if (shape.parentPath) {
                inRow(shape.parentPath->rect, "path");
            }
            if (shape.shortcut) {
                inRow(shape.shortcut->rect, "shortcut");
            }
        }
    }

    void checkFits(QAbstractButton& button) {
        checkContained(button);
        const QSize need = button.minimumSizeHint();
        if (need.width() > button.width() || need.height() > button.height()) {
            faults_ << QStringLiteral("%1 is cut: %2×%3 given, %4×%5 needed")
                           .arg(describe(&button))
                           .arg(button.width())
                           .arg(button.height())
                           .arg(need.width())
                           .arg(need.height());
        }
    }

    // Inside every parent up to the window, or a part of it is not drawn.
    void checkContained(QWidget& widget) {
        for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
            const QRect inParent(widget.mapTo(parent, QPoint(0, 0)), widget.size());
            if (!parent->rect().contains(inParent)) {
                faults_ << QStringLiteral("%1 is clipped by its %2")
                               .arg(describe(&widget),
                                    QString::fromLatin1(parent->metaObject()->className()));
                return;
            }
            if (parent == &window_) {
                return;
            }
        }
    }

    // `area` in the widget's coordinates; `backgroundArea`, where it differs, what the background is taken
    // from.
    void checkContrast(QWidget& widget, const QRect& area, qreal needed, const char* what,
                       const QRect& backgroundArea = {}) {
        const qreal scale = image_.devicePixelRatio();
        const auto onImage = [&](const QRect& rect) {
            const QRect inWindow(widget.mapTo(&window_, rect.topLeft()), rect.size());
            return QRect(QPoint(qRound(inWindow.left() * scale), qRound(inWindow.top() * scale)),
                         QSize(qRound(inWindow.width() * scale), qRound(inWindow.height() * scale)));
        };
        qreal reached = 0;
        if (backgroundArea.isEmpty()) {
            reached = strongestContrast(image_, onImage(area));
        } else {
            // An indicator's outline against the window around it.
            const QRect marks = onImage(area).intersected(image_.rect());
            const QRgb around = backgroundOf(image_, onImage(backgroundArea).intersected(image_.rect()));
            for (int y = marks.top(); y <= marks.bottom(); ++y) {
                for (int x = marks.left(); x <= marks.right(); ++x) {
                    reached = qMax(reached, contrast(image_.pixel(x, y), around));
                }
            }
        }
        if (reached + 0.005 < needed) {
            faults_ << QStringLiteral("%1's %2 has a contrast of %3:1, %4:1 needed")
                           .arg(describe(&widget), QLatin1String(what))
                           .arg(reached, 0, 'f', 2)
                           .arg(needed, 0, 'f', 1);
        }
    }

    QWidget& window_;
    const QImage& image_;
    QStringList faults_;
};

// The window as the screen shows it, opaque: a translucent card is seen on its own window colour.
QImage shot(QWidget& window) {
    const QPixmap grabbed = window.grab();
    QImage image(grabbed.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(grabbed.devicePixelRatio());
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, grabbed);
    painter.end();
    return image;
}

// ---- The windows, each in a state ----

class Scene {
public:
    virtual ~Scene() = default;
    // The window to look at, shown and laid out.
    virtual QWidget& window() = 0;
};

// How the panel opens in a Wayland session of `desktop`: GNOME's shortcut (`gnome`), KDE's from the installed
// file, or, elsewhere, no key.
struct WaylandSession {
    FakeDesktopShortcut portal;
    DesktopShortcutRoute route;
    PanelActivation activation;

    WaylandSession(HotkeyService& hotkey, FakeDesktopKeyBinding& gnome, SessionKind::Desktop desktop)
        : route(portal, hotkey)
        , activation(SessionKind{true, true, desktop, QStringLiteral("cindervault toggle")}, hotkey, &gnome,
                     &route) {
        gnome.available = desktop == SessionKind::Desktop::gnome;
        if (desktop == SessionKind::Desktop::kde) {
            portal.installed = QStringLiteral("/usr/share/kglobalaccel/com.orrowen.Cindervault.desktop");
        }
        route.start();
        if (desktop == SessionKind::Desktop::other) {
            Q_EMIT portal.failed(QStringLiteral("the desktop portal has no global shortcuts"));
        }
    }
};

// Whether the gesture's watch runs, and what keeps it where it does not.
enum class Watch { active, waitingForPermission, refusedBySession };

struct SettingsScene : Scene, SettingsWindowServices {
    FakeKeyboardLayout layout;
    std::unique_ptr<WaylandSession> wayland;
    std::unique_ptr<SettingsWindow> settings;
    ShortcutRecorder* recorder = nullptr;

    // `packaged`: a build that apt updates, without the update services or a privacy policy's address.
    // `gnome`: in a GNOME session, with the row of GNOME's own shortcut for the panel.
    // `waylandDesktop`: in a Wayland session of that desktop, which says how the panel opens there.
    SettingsScene(const QString& mode, Watch watch, bool packaged = false, bool gnome = false,
                  std::optional<SessionKind::Desktop> waylandDesktop = std::nullopt) {
        desktopShortcut.available = gnome;
        store.setValue(PreferenceKeys::hotkeyMode, mode);
        // The theme picker shows the theme the window opens in.
        const char* const themeNames[] = {"system", "light", "dark"};
        store.setValue(PreferenceKeys::appearance, QString::fromLatin1(themeNames[int(Theme::current())]));
        accessibility.trusted = watch != Watch::waitingForPermission;
        if (watch == Watch::refusedBySession) {
            keys.can = {false, false};  // as XInput 2's
            keys.refuse = true;
        }
        hotkey.startMonitoring();
        if (waylandDesktop) {
            wayland = std::make_unique<WaylandSession>(hotkey, desktopShortcut, *waylandDesktop);
        }
        settings = std::make_unique<SettingsWindow>(SettingsServices{
            .preferences = preferences,
            .notifications = notifications,
            .hotkeyService = hotkey,
            .usage = usage,
            .loginItem = loginItem,
            .openUrl = [](const QUrl&) {},
            .privacyPolicyUrl =
                packaged ? QUrl() : QUrl(QStringLiteral("https://example.org/apps/cindervault/privacy/")),
            .trayAvailable = [] { return true; },
            .updateCheck = packaged ? nullptr : updates.check.get(),
            .selfUpdater = packaged ? nullptr : updates.updater.get(),
            .updateMethod = packaged ? UpdateMethod::packageManager : UpdateMethod::selfUpdater,
            .desktopShortcut = &desktopShortcut,
            .activation = wayland ? &wayland->activation : nullptr});
        recorder = new ShortcutRecorder(layout, {});
        settings->hotkeySection().setShortcutRecorder(recorder);
        settings->show();
    }
    QWidget& window() override { return *settings; }
};

struct ResetConfirmationScene : SettingsScene {
    ResetConfirmationScene() : SettingsScene(QStringLiteral("doubleTapCommand"), Watch::active) {
        settings->resetButton()->click();
    }
    QWidget& window() override { return *settings->resetConfirmation(); }
};

struct OnboardingScene : Scene {
    FakeAccessibility accessibility;
    ManualClock clock;
    MemoryPreferenceStore store;
    Preferences preferences{store};
    ScriptedKeyEventSource keys;
    HotkeyService hotkey{preferences, keys, accessibility, clock};
    FakeDesktopKeyBinding gnome;
    std::unique_ptr<WaylandSession> wayland;
    std::unique_ptr<OnboardingWindow> onboarding;

    // `waylandDesktop`: in a Wayland session of that desktop, which says how the panel opens there.
    OnboardingScene(bool granted, bool noTray,
                    std::optional<SessionKind::Desktop> waylandDesktop = std::nullopt) {
        accessibility.trusted = granted;
        hotkey.startMonitoring();
        if (waylandDesktop) {
            wayland = std::make_unique<WaylandSession>(hotkey, gnome, *waylandDesktop);
        }
        onboarding = std::make_unique<OnboardingWindow>(accessibility, clock,
                                                        wayland ? &wayland->activation : nullptr);
        onboarding->showNoTrayNote(noTray);
        onboarding->present();
        clock.advance(OnboardingWindow::permissionCheckInterval);
    }
    QWidget& window() override { return *onboarding; }
};

struct AboutScene : Scene {
    FakeSystemInfo system;
    std::unique_ptr<AboutWindow> about;

    AboutScene() {
        system.appVersionValue = QStringLiteral("1.4.2");
        system.buildNumberValue = QStringLiteral("57");
        about = std::make_unique<AboutWindow>(
            aboutContent(system, {QStringLiteral("Cindervault"), QStringLiteral("orrowen.example"),
                                  QStringLiteral("2025 Orrowen"), QStringLiteral("All rights reserved.")}),
            [](const QUrl&) {});
        about->present();
    }
    QWidget& window() override { return *about; }
};

constexpr pid_t otherPid = 200;

struct PanelScene : Scene {
    PanelFixture fixture;
    std::unique_ptr<SearchPanelController> controller;

    // `outline` the application's menus (none: it has no menu bar and fails with `failure`; not added at
    // all: `registered` false).
    PanelScene(const QString& typed, const std::optional<QString>& outline,
               AXError failure = AXError::Failure, bool registered = true) {
        if (outline) {
            fixture.accessibility.addApplication(otherPid, *outline);
        } else if (registered) {
            fixture.accessibility.addApplicationWithoutMenuBar(otherPid, failure);
        }
        controller =
            fixture.showLoaded(RunningApplication{otherPid, QStringLiteral("Monitor"), std::nullopt});
        controller->searchViewModel()->setSearchText(typed);
    }
    QWidget& window() override { return *controller->panel(); }
};

// The read is held back until the scene ends.
struct LoadingPanelScene : Scene {
    PanelFixture fixture;
    QSemaphore readMayGoOn;
    std::unique_ptr<SearchPanelController> controller;

    LoadingPanelScene() {
        fixture.accessibility.beforeApplicationLookup = [this] { readMayGoOn.acquire(); };
        controller = fixture.makeController();
        controller->show();
    }
    ~LoadingPanelScene() override {
        readMayGoOn.release(1000);  // however many reads wait
        if (!QTest::qWaitFor([this] { return !controller->searchViewModel()->isLoading(); })) {
            qFatal("the held read did not end");  // its thread would outlive the fixture it reads
        }
    }
    QWidget& window() override { return *controller->panel(); }
};

const QString someMenus = QStringLiteral(R"(
File
  New Window   | char=n
  Save         | char=s
  Save As…     | char=s mods=1
  Close        | disabled
Edit
  Select All   | char=a
  Search and Replace…
)");

const QString deepMenus = QStringLiteral(R"(
Document Tools
  Formatting and Typography Settings
    Paragraph Spacing and Indentation Presets
      Spacing Before and After Headings
        Restore Spacing Defaults
)");

using SceneMaker = std::function<std::unique_ptr<Scene>()>;

const QList<std::pair<const char*, SceneMaker>>& scenes() {
    static const QList<std::pair<const char*, SceneMaker>> all = {
        {"panel-results", [] { return std::make_unique<PanelScene>(QStringLiteral("s"), someMenus); }},
        {"panel-long-paths",
         [] { return std::make_unique<PanelScene>(QStringLiteral("restore"), deepMenus); }},
        {"panel-loading", [] { return std::make_unique<LoadingPanelScene>(); }},
        {"panel-no-matches", [] { return std::make_unique<PanelScene>(QStringLiteral("qqqq"), someMenus); }},
        {"panel-not-answering",
         [] { return std::make_unique<PanelScene>(QString(), std::nullopt, AXError::CannotComplete); }},
        {"panel-no-menu-bar",
         [] { return std::make_unique<PanelScene>(QString(), std::nullopt, AXError::NoValue); }},
        {"panel-not-on-bus",
         [] { return std::make_unique<PanelScene>(QString(), std::nullopt, AXError::Failure, false); }},
        {"settings",
         [] { return std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"), Watch::active); }},
        {"settings-package",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"), Watch::active, true);
         }},
        {"settings-gnome-shortcut-refused",
         [] {
             auto scene = std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"), Watch::active,
                                                          false, true);
             scene->desktopShortcut.refusal = KeyBindingFailure{
                 KeyBindingError::keyTaken,
                 QStringLiteral(
                     "Ctrl+Alt+Space is taken by GNOME's shortcut “Switch to next input source”.")};
             scene->settings->hotkeySection().desktopShortcutRow()->button()->click();
             return scene;
         }},
        {"settings-wayland-gnome",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"), Watch::active, false,
                                                    true, SessionKind::Desktop::gnome);
         }},
        {"settings-wayland-kde",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"), Watch::active, false,
                                                    false, SessionKind::Desktop::kde);
         }},
        {"settings-wayland-no-key",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("customShortcut"), Watch::active, false,
                                                    false, SessionKind::Desktop::other);
         }},
        {"settings-custom-shortcut",
         [] { return std::make_unique<SettingsScene>(QStringLiteral("customShortcut"), Watch::active); }},
        {"settings-hotkey-inactive",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("customShortcut"),
                                                    Watch::waitingForPermission);
         }},
        {"settings-hotkey-refused",
         [] {
             return std::make_unique<SettingsScene>(QStringLiteral("doubleTapCommand"),
                                                    Watch::refusedBySession);
         }},
        {"settings-recording",
         [] {
             auto scene = std::make_unique<SettingsScene>(QStringLiteral("customShortcut"), Watch::active);
             scene->recorder->click();
             return scene;
         }},
        {"reset-confirmation", [] { return std::make_unique<ResetConfirmationScene>(); }},
        {"first-run", [] { return std::make_unique<OnboardingScene>(false, false); }},
        {"first-run-ready", [] { return std::make_unique<OnboardingScene>(true, false); }},
        {"first-run-no-tray", [] { return std::make_unique<OnboardingScene>(false, true); }},
        {"first-run-wayland-gnome",
         [] { return std::make_unique<OnboardingScene>(true, false, SessionKind::Desktop::gnome); }},
        {"first-run-wayland-gnome-set-up",
         [] {
             auto scene = std::make_unique<OnboardingScene>(true, false, SessionKind::Desktop::gnome);
             scene->onboarding->desktopShortcutRow()->button()->click();
             return scene;
         }},
        {"first-run-wayland-kde",
         [] { return std::make_unique<OnboardingScene>(false, false, SessionKind::Desktop::kde); }},
        {"first-run-wayland-no-key",
         [] { return std::make_unique<OnboardingScene>(true, true, SessionKind::Desktop::other); }},
        {"about", [] { return std::make_unique<AboutScene>(); }},
    };
    return all;
}

// The theme a window is opened in, and the one it is switched to while open (or none).
struct ThemeCase {
    const char* name;
    ThemeChoice opened;
    std::optional<ThemeChoice> switchedTo;
};

const ThemeCase themeCases[] = {
    {"system", ThemeChoice::system, std::nullopt},  // the offscreen platform's own: Fusion, light
    {"light", ThemeChoice::light, std::nullopt},
    {"dark", ThemeChoice::dark, std::nullopt},
    {"light-then-dark", ThemeChoice::light, ThemeChoice::dark},
    {"dark-then-light", ThemeChoice::dark, ThemeChoice::light},
};

}  // namespace

Q_DECLARE_METATYPE(SceneMaker)
Q_DECLARE_METATYPE(ThemeCase)

// Every window in each of its states, in the light and the dark theme and switched between them while open:
// every text fits the room it is given, and every text and indicator stands out from what it lies on.
// With CINDERVAULT_SCREENSHOT_DIR set, each state's picture is written there, named by state and theme.
class WindowLooksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A text shown without a Linux form fails whichever test shows it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^no Linux form of the text"))); }

    void everyWindowIsReadable_data() {
        QTest::addColumn<SceneMaker>("make");
        QTest::addColumn<ThemeCase>("theme");
        for (const auto& [name, make] : scenes()) {
            for (const ThemeCase& theme : themeCases) {
                QTest::addRow("%s %s", name, theme.name) << make << theme;
            }
        }
    }
    void everyWindowIsReadable() {
        QFETCH(SceneMaker, make);
        QFETCH(ThemeCase, theme);
        Theme::apply(theme.opened);
        std::unique_ptr<Scene> scene = make();
        QWidget& window = scene->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (theme.switchedTo) {
            Theme::apply(*theme.switchedTo);
        }
        QApplication::processEvents();  // the layouts that rows coming and going ask for
        const QImage image = shot(window);
        saveScreenshot(image, theme);
        const QStringList faults = LookInspection(window, image).faults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }

    // Every window in each of its states says everything in Linux words: no other platform's key glyphs,
    // settings, permission or menu bar.
    void everyTextIsTheLinuxOne_data() {
        QTest::addColumn<SceneMaker>("make");
        for (const auto& [name, make] : scenes()) {
            QTest::newRow(name) << make;
        }
    }
    void everyTextIsTheLinuxOne() {
        QFETCH(SceneMaker, make);
        Theme::apply(ThemeChoice::light);
        std::unique_ptr<Scene> scene = make();
        QWidget& window = scene->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        const QStringList faults = foreignTexts(shownTexts(window));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }

    // The tray's menu in each of its states: the gesture not watched, no key in a Wayland session, an update.
    void theStatusMenuIsInLinuxWords() {
        PanelOpening inactive;
        inactive.gestureInactive = true;
        PanelOpening waiting = inactive;
        waiting.watchNeedsPermission = true;
        PanelOpening noKey;
        noKey.route = PanelOpening::Route::none;
        const StatusMenuState states[] = {
            {trayOpeningWarning(inactive), false, HotkeyMode::doubleTapCommand, std::nullopt},
            {trayOpeningWarning(waiting), false, HotkeyMode::doubleTapCommand, std::nullopt},
            {trayOpeningWarning(noKey), false, HotkeyMode::customShortcut, QStringLiteral("2.1.0")},
        };
        for (const StatusMenuState& state : states) {
            QVERIFY(state.openingWarning);
            const std::unique_ptr<QMenu> menu(buildStatusMenu(state, {}));
            QStringList texts;
            for (const QAction* action : menu->actions()) {
                texts << action->text() << action->toolTip();
            }
            QVERIFY(texts.contains(state.openingWarning->text));
            const QStringList faults = foreignTexts(texts);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
        }
    }

    // The inspection itself finds what it is for, on a window made to fail it.
    void theInspectionFindsFaults() {
        Theme::apply(ThemeChoice::light);
        QWidget window;
        window.resize(300, 120);
        auto* faint = new QLabel(QStringLiteral("Faint text"), &window);
        QPalette palette = faint->palette();
        palette.setColor(QPalette::WindowText, QColor(0xB0, 0xB0, 0xB0));
        faint->setPalette(palette);
        faint->setGeometry(10, 10, 200, 30);
        auto* cut = new QLabel(QStringLiteral("A text much longer than its room"), &window);
        cut->setGeometry(10, 50, 40, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList faults = LookInspection(window, shot(window)).faults();
        QCOMPARE(faults.size(), 2);
        QVERIFY(faults[0].contains(QStringLiteral("Faint text")) ||
                faults[1].contains(QStringLiteral("Faint text")));
        QVERIFY(faults.join(QLatin1Char(' ')).contains(QStringLiteral("is cut")));
    }

private:
    static void saveScreenshot(const QImage& image, const ThemeCase& theme) {
        const QString folder = qEnvironmentVariable("CINDERVAULT_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            return;
        }
        const QString state = QString::fromUtf8(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
        const QString scale = image.devicePixelRatio() > 1 ? QStringLiteral("@2x") : QString();
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(
            QStringLiteral("%1-%2%3.png").arg(state, QLatin1String(theme.name), scale)));
    }
};

QTEST_MAIN(WindowLooksTest)
#include "tst_windowlooks.moc"
