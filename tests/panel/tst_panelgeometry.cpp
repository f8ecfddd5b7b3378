#include "panel/PanelGeometry.h"

#include <QTest>

using namespace cv;

class PanelGeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frameOnScreen_data() {
        QTest::addColumn<QRectF>("available");
        QTest::addColumn<QRectF>("frame");
        // The usable area (0, 25, 1440, 875) of a 1440 × 900 screen measured from the bottom, as the
        // desktop measures it from the top: the same rectangle (420, 362.5, 600, 400) from the bottom.
        QTest::newRow("1440x900, 25 kept free at the bottom")
            << QRectF(0, 0, 1440, 875) << QRectF(420, 137.5, 600, 400);
        QTest::newRow("1440x900, 25 kept free at the top")
            << QRectF(0, 25, 1440, 875) << QRectF(420, 162.5, 600, 400);
        QTest::newRow("second screen to the right")
            << QRectF(1920, 0, 2560, 1400) << QRectF(2900, 400, 600, 400);
        QTest::newRow("screen left of and above the origin")
            << QRectF(-1280, -200, 1280, 1024) << QRectF(-940, 12, 600, 400);
    }
    void frameOnScreen() {
        QFETCH(QRectF, available);
        QFETCH(QRectF, frame);
        QCOMPARE(searchPanelFrame(available), frame);
    }
};

QTEST_GUILESS_MAIN(PanelGeometryTest)
#include "tst_panelgeometry.moc"
