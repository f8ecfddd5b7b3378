#include "ui/AppIcons.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace cv;

namespace {

struct PixelCounts {
    int light = 0;   // opaque, near white
    int dark = 0;    // opaque, near black
    int orange = 0;  // opaque, strongly red over blue
};

PixelCounts countPixels(const QImage& image, const QRect& area) {
    PixelCounts counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() < 230) {
                continue;
            }
            counts.light += color.lightness() > 230;
            counts.dark += color.lightness() < 60;
            counts.orange += color.red() > 180 && color.blue() < 90;
        }
    }
    return counts;
}

QImage rendered(AppIcon icon, int size) {
    return appIcon(icon).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

Q_DECLARE_METATYPE(cv::AppIcon)

class TestAppIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyIconIsCompiledInAndDraws_data() {
        QTest::addColumn<AppIcon>("icon");
        QTest::newRow("application") << AppIcon::Application;
        QTest::newRow("tray") << AppIcon::Tray;
        QTest::newRow("tray with update") << AppIcon::TrayUpdate;
    }
    void everyIconIsCompiledInAndDraws() {
        QFETCH(AppIcon, icon);
        QVERIFY(QFile::exists(appIconResource(icon)));
        for (int size : {16, 22, 96, 256}) {
            const QImage image = rendered(icon, size);
            QCOMPARE(image.size(), QSize(size, size));
            const PixelCounts counts = countPixels(image, image.rect());
            QVERIFY2(counts.light + counts.dark + counts.orange > size * size / 20,
                     qPrintable(QString::number(size)));
        }
    }

    // Dark strokes for a light tray and a light halo for a dark one, at the size trays ask for.
    void trayMarkReadsOnLightAndDark() {
        const QImage image = rendered(AppIcon::Tray, 22);
        const PixelCounts counts = countPixels(image, image.rect());
        QVERIFY(counts.dark > 20);
        QVERIFY(counts.light > 20);
        QCOMPARE(counts.orange, 0);
    }

    // The update variant is the same mark with a coloured badge in its top right corner.
    void updateVariantAddsABadge() {
        const QImage plain = rendered(AppIcon::TrayUpdate, 64);
        const QImage tray = rendered(AppIcon::Tray, 64);
        const QRect corner(40, 0, 24, 24);
        QVERIFY(countPixels(plain, corner).orange > 50);
        QCOMPARE(countPixels(tray, corner).orange, 0);
        const QRect lowerLeft(0, 32, 32, 32);
        QCOMPARE(plain.copy(lowerLeft), tray.copy(lowerLeft));
    }

    void applicationIconIsTheColouredMark() {
        const QImage image = rendered(AppIcon::Application, 96);
        const PixelCounts counts = countPixels(image, image.rect());
        QVERIFY(counts.orange > 96 * 96 / 4);
        QVERIFY(counts.light > 200);
    }
};

QTEST_MAIN(TestAppIcons)
#include "tst_appicons.moc"
