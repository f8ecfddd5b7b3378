#include "platform/linux/xdg/AsideFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;

class AsideFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameMomentNeverReplacesAnEarlierAsideFile();
    void missingFileIsNotMoved();
};

void AsideFileTest::sameMomentNeverReplacesAnEarlierAsideFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const QDateTime when(QDate(2026, 12, 17), QTime(11, 54, 55, 7), Qt::OffsetFromUTC, 3600);
    const QString stem = path + QStringLiteral(".corrupt-20261217T105455.007Z");

    QStringList moved;
    for (const QByteArray& bytes : {QByteArray("one"), QByteArray("two"), QByteArray("three")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        moved.append(moveAside(path, when).value_or(QString()));
    }

    QCOMPARE(moved, (QStringList{stem, stem + QStringLiteral("-2"), stem + QStringLiteral("-3")}));
    QFile first(moved.first());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("one"));
    QVERIFY(!QFile::exists(path));
}

void AsideFileTest::missingFileIsNotMoved() {
    QTemporaryDir folder;
    QCOMPARE(moveAside(folder.filePath(QStringLiteral("absent")), QDateTime::currentDateTimeUtc()),
             std::nullopt);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(AsideFileTest)
#include "tst_asidefile.moc"
