#include "app/AboutWindow.h"
#include "support/FakeSystemInfo.h"
#include "ui/LinkLabel.h"
#include "ui/TextStyle.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace cv;
using namespace cv::testing;

namespace {

const QString copyright = QStringLiteral("© 2025 Orrowen\nAll rights reserved.");

AboutBuildSettings settingsWithHost(const QString& host) {
    return {QStringLiteral("Cindervault"), host, QStringLiteral("2025 Orrowen"),
            QStringLiteral("All rights reserved.")};
}

// A window over fake system facts, recording every address it opens.
struct Harness {
    explicit Harness(const QString& host = QStringLiteral("orrowen.example"),
                     std::optional<QString> version = QStringLiteral("1.4.2"),
                     std::optional<QString> build = QStringLiteral("57")) {
        system.appVersionValue = std::move(version);
        system.buildNumberValue = std::move(build);
        window = std::make_unique<AboutWindow>(aboutContent(system, settingsWithHost(host)),
                                               [this](const QUrl& url) { opened.append(url); });
    }

    QLabel* label(const QString& text) const {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(window.get())) {
                return label;
            }
        }
        return nullptr;
    }

    // The texts shown, top to bottom, and left to right in a row.
    QStringList shownTexts() const {
        QList<QLabel*> shown;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisibleTo(window.get()) && !label->text().isEmpty()) {
                shown.append(label);
            }
        }
        std::sort(shown.begin(), shown.end(), [this](QLabel* a, QLabel* b) {
            const QPoint pa = a->mapTo(window.get(), QPoint());
            const QPoint pb = b->mapTo(window.get(), QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList texts;
        for (QLabel* label : shown) {
            texts.append(label->text());
        }
        return texts;
    }

    FakeSystemInfo system;
    QList<QUrl> opened;
    std::unique_ptr<AboutWindow> window;
};

}  // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsEveryTextInOrder() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));

        QCOMPARE(h.window->windowTitle(), QStringLiteral("About Cindervault"));
        QCOMPARE(h.shownTexts(),
                 (QStringList{QStringLiteral("Cindervault"), QStringLiteral("Version 1.4.2 (57)"),
                              QStringLiteral("Find any menu item instantly."),
                              QStringLiteral("Brought to you by"), QStringLiteral("Orrowen"),
                              QStringLiteral("Product page"), QStringLiteral("Website"), copyright}));
    }

    void showsTheIconAbove() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QLabel* icon = nullptr;
        for (QLabel* label : h.window->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                icon = label;
            }
        }
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(96, 96));
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(96, 96));
        QVERIFY(icon->geometry().bottom() <
                h.label(QStringLiteral("Cindervault"))->mapTo(h.window.get(), QPoint()).y());
        // Centred in the 340-wide window.
        QCOMPARE(icon->mapTo(h.window.get(), QPoint()).x(), (AboutWindow::windowWidth - 96) / 2);
    }

    void versionFallsBackWhenTheBuildGivesNone() {
        Harness h(QStringLiteral("orrowen.example"), std::nullopt, std::nullopt);
        QVERIFY(h.label(QStringLiteral("Version 0.0.0 (0)")));

        FakeSystemInfo system;
        AboutBuildSettings unnamed = settingsWithHost({});
        unnamed.appName.clear();
        QCOMPARE(aboutContent(system, unnamed).appName, QStringLiteral("Cindervault"));
    }

    void linksOpenTheirAddresses_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("maker") << QStringLiteral("Orrowen")
                               << QUrl(QStringLiteral("https://orrowen.example/"));
        QTest::newRow("product page") << QStringLiteral("Product page")
                                      << QUrl(QStringLiteral("https://orrowen.example/apps/cindervault/"));
        QTest::newRow("website") << QStringLiteral("Website")
                                 << QUrl(QStringLiteral("https://orrowen.example/"));
    }
    void linksOpenTheirAddresses() {
        QFETCH(QString, link);
        QFETCH(QUrl, address);
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        auto* label = qobject_cast<LinkLabel*>(h.label(link));
        QVERIFY(label);

        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(h.opened, QList<QUrl>{address});

        // From the keyboard too, once it has the focus.
        label->setFocus();
        QTest::keyClick(label, Qt::Key_Space);
        QCOMPARE(h.opened, (QList<QUrl>{address, address}));

        // A press dragged off the link and released elsewhere opens nothing; nor does another button.
        QTest::mousePress(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
        QTest::mouseClick(label, Qt::RightButton);
        QCOMPARE(h.opened.size(), 2);
    }

    // Without a usable host no link is shown: the credit stays as plain text.
    void noLinksWithoutAUsableHost_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << QString();
        QTest::newRow("with a path") << QStringLiteral("orrowen.example/elsewhere");
        QTest::newRow("with a scheme") << QStringLiteral("http://orrowen.example");
        QTest::newRow("with a user") << QStringLiteral("someone@orrowen.example");
        QTest::newRow("with a port") << QStringLiteral("orrowen.example:8080");
        QTest::newRow("with a space") << QStringLiteral("orrowen example");
    }
    void noLinksWithoutAUsableHost() {
        QFETCH(QString, host);
        Harness h(host);
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));

        QCOMPARE(h.shownTexts(),
                 (QStringList{QStringLiteral("Cindervault"), QStringLiteral("Version 1.4.2 (57)"),
                              QStringLiteral("Find any menu item instantly."),
                              QStringLiteral("Brought to you by"), QStringLiteral("Orrowen"), copyright}));
        QLabel* maker = h.label(QStringLiteral("Orrowen"));
        QVERIFY(!qobject_cast<LinkLabel*>(maker));
        QTest::mouseClick(maker, Qt::LeftButton);
        QVERIFY(h.opened.isEmpty());
    }

    void copyrightNoticeLeavesOutAnEmptyLine() {
        FakeSystemInfo system;
        AboutBuildSettings settings = settingsWithHost({});
        settings.copyright.clear();
        QCOMPARE(aboutContent(system, settings).copyrightNotice(), QStringLiteral("All rights reserved."));
    }

    // Each text in the font and colour of its role, and again after a switch to a dark theme.
    void textsTakeTheirRoles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextRole>("font");
        QTest::addColumn<ColorRole>("color");
        QTest::addColumn<bool>("dark");
        for (bool dark : {false, true}) {
            const char* theme = dark ? " dark" : " light";
            const auto row = [&](const char* name, const QString& text, TextRole font, ColorRole color) {
                QTest::newRow(QByteArray(name).append(theme).constData()) << text << font << color << dark;
            };
            row("version", QStringLiteral("Version 1.4.2 (57)"), TextRole::Callout, ColorRole::Secondary);
            row("description", QStringLiteral("Find any menu item instantly."), TextRole::Subheadline,
                ColorRole::Secondary);
            row("credit", QStringLiteral("Brought to you by"), TextRole::Caption, ColorRole::Secondary);
            row("maker", QStringLiteral("Orrowen"), TextRole::Headline, ColorRole::Link);
            row("product page", QStringLiteral("Product page"), TextRole::Caption, ColorRole::Link);
            row("website", QStringLiteral("Website"), TextRole::Caption, ColorRole::Link);
            row("copyright", copyright, TextRole::Caption2, ColorRole::Tertiary);
        }
    }
    void textsTakeTheirRoles() {
        QFETCH(QString, text);
        QFETCH(TextRole, font);
        QFETCH(ColorRole, color);
        QFETCH(bool, dark);
        Harness h;
        QPalette palette = h.window->palette();
        if (dark) {
            palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
            palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
            h.window->setPalette(palette);
        }
        QLabel* label = h.label(text);
        QVERIFY(label);
        const QFont expected = roleFont(font, h.window->font());
        QCOMPARE(label->font().pointSizeF(), expected.pointSizeF());
        QCOMPARE(label->font().weight(), expected.weight());
        QCOMPARE(label->palette().color(QPalette::WindowText), roleColor(color, palette));
    }

    void nameIsASemiboldTitle() {
        Harness h;
        QLabel* name = h.label(QStringLiteral("Cindervault"));
        QCOMPARE(name->font().pointSizeF(), roleFont(TextRole::Title, h.window->font()).pointSizeF());
        QCOMPARE(name->font().weight(), QFont::DemiBold);
    }

    void opensCentredInFront() {
        Harness h;
        h.window->present();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Placed before the window manager adds its frame, so off by no more than the frame's width.
        const QSize frame = h.window->frameGeometry().size() - h.window->geometry().size();
        QVERIFY((h.window->frameGeometry().center() - screenCentre).manhattanLength() <=
                frame.width() + frame.height());
    }

    // Height the window has beyond its content's stays out of the column: the gaps between what each row
    // draws (a label's text centred in its box) are even, but for the pairs set closer (name and version,
    // credit and maker).
    void gapsBetweenTheRowsAreEven_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("with links") << QStringLiteral("orrowen.example");
        QTest::newRow("without links") << QString();
    }
    void gapsBetweenTheRowsAreEven() {
        QFETCH(QString, host);
        Harness h(host);
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QMap<int, int> rows;  // the top of what a row draws, and its bottom
        for (QWidget* widget : h.window->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            if (!widget->isVisibleTo(h.window.get()) || (!label && widget->height() != 1)) {
                continue;  // neither a text, the icon nor the divider
            }
            const int drawn = !label                       ? widget->height()
                              : label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                           : label->sizeHint().height();
            const int top = widget->mapTo(h.window.get(), QPoint()).y() + (widget->height() - drawn) / 2;
            rows[top] = qMax(rows.value(top), top + drawn);
        }
        QList<int> gaps;
        QStringList said;
        for (auto row = rows.cbegin(); std::next(row) != rows.cend(); ++row) {
            const int gap = std::next(row).key() - row.value();
            if (gap >= 8) {
                gaps.append(gap);
                said.append(QString::number(gap));
            }
        }
        QVERIFY(gaps.size() >= 4);
        const auto [narrowest, widest] = std::minmax_element(gaps.cbegin(), gaps.cend());
        QVERIFY2(*widest - *narrowest <= 4, qPrintable(said.join(u' ')));
    }

    void hasAFixedSize() {
        Harness h;
        QCOMPARE(h.window->width(), AboutWindow::windowWidth);
        QVERIFY(h.window->height() >= AboutWindow::minimumWindowHeight);
        QCOMPARE(h.window->minimumSize(), h.window->maximumSize());
        QVERIFY(!(h.window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(h.window->windowFlags() & Qt::WindowMinimizeButtonHint));

        // A large desktop font makes it taller, never wider, and still fixed.
        QFont large = h.window->font();
        large.setPointSizeF(large.pointSizeF() * 2.5);
        h.window->setFont(large);
        QCOMPARE(h.window->width(), AboutWindow::windowWidth);
        QVERIFY(h.window->height() > AboutWindow::minimumWindowHeight);
        QCOMPARE(h.window->minimumSize(), h.window->maximumSize());
        const QSize contentNeeds = h.window->layout()->itemAt(0)->widget()->minimumSizeHint();
        QVERIFY(h.window->height() >= contentNeeds.height());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
