#include "menu/LastActiveApplication.h"
#include "support/FakeWorkspace.h"

#include <QTest>

using namespace cv;
using namespace cv::testing;

class LastActiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsOtherApplicationsNeverItself() {
        FakeWorkspace workspace;
        const RunningApplication self{10, QStringLiteral("Cindervault"), QStringLiteral("cindervault")};
        const RunningApplication editor{20, QStringLiteral("Editor"), QStringLiteral("org.editor")};
        const RunningApplication noIdentifier{30, QStringLiteral("Tool"), std::nullopt};
        LastActiveApplication last(RunningApplication{10, QStringLiteral("Cindervault"), std::nullopt});

        last.observe(workspace);
        QVERIFY(!last.application());  // nothing in front yet

        workspace.bringToFront(editor);
        QCOMPARE(last.application(), editor);
        workspace.bringToFront(self);  // our own panel or window
        QCOMPARE(last.application(), editor);
        workspace.bringToFront(noIdentifier);  // no identifier is not "us"
        QCOMPARE(last.application(), noIdentifier);
    }

    void sameIdentifierAsThisProgramCountsAsSelf() {
        FakeWorkspace workspace;
        LastActiveApplication last(RunningApplication{10, std::nullopt, QStringLiteral("cindervault")});
        workspace.setFrontmost(RunningApplication{11, std::nullopt, QStringLiteral("cindervault")});
        last.update(workspace);
        QVERIFY(!last.application());
    }
};

QTEST_GUILESS_MAIN(LastActiveTest)
#include "tst_lastactive.moc"
