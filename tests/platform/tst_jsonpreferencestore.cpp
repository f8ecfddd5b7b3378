#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "platform/linux/xdg/PreferenceFile.h"
#include "support/FileBytes.h"
#include "support/FileModesApply.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cv;
using cv::testing::contents;
using cv::testing::FileModesApply;
using cv::testing::overwrite;

namespace {

const QString key = QStringLiteral("key");

// A value with its type spelled out, so that a comparison also catches 5 turning into 5.0 or a date into
// text.
QString typed(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return QStringLiteral("absent");
        case QMetaType::Bool:
            return QStringLiteral("bool:") +
                   (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        case QMetaType::LongLong:
            return QStringLiteral("integer:") + QString::number(value.toLongLong());
        case QMetaType::Double:
            return QStringLiteral("double:") + QString::number(value.toDouble(), 'g', 17);
        case QMetaType::QString:
            return QStringLiteral("string:\"") + value.toString() + u'"';
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            return QStringLiteral("date:") + date.toString(Qt::ISODateWithMs) +
                   (date.timeSpec() == Qt::UTC ? QString() : QStringLiteral(" (not UTC)"));
        }
        case QMetaType::QVariantMap: {
            QStringList entries;
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                entries.append(it.key() + u'=' + typed(it.value()));
            }
            return QStringLiteral("map{") + entries.join(u", ") + u'}';
        }
        default:
            return QStringLiteral("unsupported:") + QString::fromLatin1(value.typeName());
    }
}

void expectAsideWarning() {
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("moved to .*preferences\\.json\\.corrupt-")));
}

// Exactly one warning matching `pattern` from here on; any other warning fails the test.
void expectOnlyWarning(const char* pattern) {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(pattern)));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

// A writer of another process that dies at `point` of a write, leaving what such a death leaves. Before the
// rename that is the new version under the name QSaveFile links it to before renaming it over the target.
enum class DeathPoint { HoldingTheLock, BeforeTheRename };
void killedWriter(const QString& path, DeathPoint point) {
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.lock();
        if (point == DeathPoint::BeforeTheRename) {
            QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
            file.setAutoRemove(false);
            file.open();
            file.write(R"({"format": 1, "values": {}})");
            file.fileName();  // Linux starts it unnamed (O_TMPFILE); asking for its name links it
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
}

// Waits until the store has saved every change it holds (it writes on a thread of its own).
bool allSaved(JsonPreferenceStore& store) {
    QSignalSpy ended(&store, &JsonPreferenceStore::flushEnded);
    store.flush(std::chrono::seconds(10));
    return ended.wait(30000) && store.unsavedChanges() == 0;
}

QVariant integer(qint64 value) {
    return QVariant::fromValue(value);
}

QVariant plusOne(const QVariant& current) {
    return integer(current.toLongLong() + 1);
}

// This test program started again with this variable set is a writer of another process: it adds the given
// number of runs to the key, one write each, and exits once all are saved.
const char* const writerRuns = "CV_TEST_PREFERENCE_WRITER_RUNS";

int countRunsAsAnotherProcess(int runs) {
    JsonPreferenceStore store;
    for (int run = 0; run < runs; ++run) {
        store.updateValue(key, plusOne);
    }
    while (store.unsavedChanges() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return 0;
}

// Maps nested `depth` levels deep around one Boolean.
QVariant nestedMaps(int depth) {
    QVariant value = true;
    for (int level = 0; level < depth; ++level) {
        value = QVariantMap{{QStringLiteral("n"), value}};
    }
    return value;
}

}  // namespace

class JsonPreferenceStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writesUnderXdgConfigHomeForTheUserOnly();
    void valueKeepsItsTypeInANewStore_data();
    void valueKeepsItsTypeInANewStore();
    void everyWriteLeavesOneValidFile();
    void unsupportedValueIsIgnored_data();
    void unsupportedValueIsIgnored();
    void changeOfUnstorableResultLeavesTheKey();
    void corruptFileIsSetAsideAndReplaced_data();
    void corruptFileIsSetAsideAndReplaced();
    void wrongEntryIsAbsentAndKeptInTheFile_data();
    void wrongEntryIsAbsentAndKeptInTheFile();
    void newerFormatIsReadAndLeftInPlace_data();
    void newerFormatIsReadAndLeftInPlace();
    void folderInPlaceOfTheFileIsSetAside();
    void eachCorruptStartKeepsItsOwnAsideFile();
    void fifoOrHugeFileIsSetAsideUnread_data();
    void fifoOrHugeFileIsSetAsideUnread();
    void failedWriteKeepsTheValueInMemory();
    void fileThatMayNotBeReadIsLeftAlone();
    void readOnlyFolderWarnsOnceAndKeepsValues();

    void twoStoresOnOneFileLoseNoWrite();
    void countedKeyUpdatedByTwoStoresLosesNoRun();
    void twoProcessesCountingAtOnceLoseNoRun();
    void watchDeliversChangesOfAnotherWriter();
    void watchSeesAFileCreatedLater();
    void killedWritersLeaveNothingBehind_data();
    void killedWritersLeaveNothingBehind();
    void busyLockDelaysTheSaveWithoutWaiting();
    void flushWaitsForTheLock_data();
    void flushWaitsForTheLock();
    void slowDiskHoldsNoChangeBack();
    void failedWriteIsTriedAgainByTheNextChange();

private:
    QString folder() const { return home_->path() + QStringLiteral("/cindervault"); }
    QString file() const { return folder() + QStringLiteral("/preferences.json"); }
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList asideFiles() const {
        return QDir(folder()).entryList({QStringLiteral("preferences.json.corrupt-*")},
                                        QDir::AllEntries | QDir::System, QDir::Name);  // a FIFO is "System"
    }

    std::unique_ptr<QTemporaryDir> home_;
    QByteArray savedConfigHome_;
};

void JsonPreferenceStoreTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->path()));
}

void JsonPreferenceStoreTest::cleanup() {
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    home_.reset();
}

void JsonPreferenceStoreTest::writesUnderXdgConfigHomeForTheUserOnly() {
    JsonPreferenceStore store;
    QCOMPARE(store.path(), file());
    QVERIFY(!QFileInfo::exists(folder()));

    store.setValue(key, true);
    QVERIFY(allSaved(store));

    QVERIFY(QFileInfo(file()).isFile());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
}

void JsonPreferenceStoreTest::valueKeepsItsTypeInANewStore_data() {
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("expected");

    const auto same = [](const char* name, const QVariant& value) { QTest::newRow(name) << value << value; };
    const QDateTime utc(QDate(2026, 12, 17), QTime(10, 54, 55, 123), Qt::UTC);
    const QVariantMap counts{{QStringLiteral("a"), integer(1)}, {QStringLiteral("b"), integer(-2)}};

    same("bool true", true);
    same("bool false", false);
    same("integer zero", integer(0));
    same("largest integer", integer(std::numeric_limits<qint64>::max()));
    same("smallest integer", integer(std::numeric_limits<qint64>::min()));
    same("integer beyond double precision", integer((qint64(1) << 53) + 1));
    QTest::newRow("int becomes integer") << QVariant(7) << integer(7);
    same("whole double", 1.0);
    same("fractional double", 0.1);
    same("huge double", 1e300);
    same("negative zero", -0.0);
    same("smallest subnormal double", std::numeric_limits<double>::denorm_min());
    same("largest double", std::numeric_limits<double>::max());
    same("not a number", std::numeric_limits<double>::quiet_NaN());
    same("infinity", std::numeric_limits<double>::infinity());
    same("negative infinity", -std::numeric_limits<double>::infinity());
    same("string false", QStringLiteral("false"));
    same("numeric string", QStringLiteral("42"));
    same("date-like string", utc.toString(Qt::ISODateWithMs));
    same("empty string", QString());
    same("unicode string", QStringLiteral("Größe — 設定 \"quoted\"\n"));
    same("date with milliseconds", utc);
    same("date in year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("offset date becomes UTC")
        << QVariant(QDateTime(QDate(2026, 12, 17), QTime(11, 54, 55, 123), Qt::OffsetFromUTC, 3600))
        << QVariant(utc);
    same("empty map", QVariantMap());
    same("maps nested a hundred deep", nestedMaps(100));
    same("keys of any text",
         QVariantMap({{QString(), true}, {QStringLiteral("File → Export → PDF…"), true}}));
    same("map of maps of integers",
         QVariantMap({{QStringLiteral("x"), counts}, {QStringLiteral("y"), QVariantMap()}}));
    same("map of every type", QVariantMap({{QStringLiteral("bool"), false},
                                           {QStringLiteral("integer"), integer(5)},
                                           {QStringLiteral("double"), 5.0},
                                           {QStringLiteral("string"), QStringLiteral("5")},
                                           {QStringLiteral("date"), utc}}));
}

void JsonPreferenceStoreTest::valueKeepsItsTypeInANewStore() {
    QFETCH(QVariant, written);
    QFETCH(QVariant, expected);

    JsonPreferenceStore writer;
    writer.setValue(key, written);
    QCOMPARE(typed(writer.value(key)), typed(expected));
    QVERIFY(allSaved(writer));

    const JsonPreferenceStore reader;
    QCOMPARE(typed(reader.value(key)), typed(expected));
}

void JsonPreferenceStoreTest::everyWriteLeavesOneValidFile() {
    JsonPreferenceStore store;
    const QList<QPair<QString, QVariant>> writes{{QStringLiteral("a"), true},
                                                 {QStringLiteral("b"), QStringLiteral("text")},
                                                 {QStringLiteral("a"), QVariant::fromValue(qint64(3))}};
    for (const auto& [name, value] : writes) {
        store.setValue(name, value);
        QVERIFY(allSaved(store));

        QCOMPARE(folderEntries(), QStringList{QStringLiteral("preferences.json")});
        QJsonParseError error;
        QVERIFY(QJsonDocument::fromJson(contents(file()), &error).isObject());
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(typed(JsonPreferenceStore().value(name)), typed(value));
    }
    QCOMPARE(typed(JsonPreferenceStore().value(QStringLiteral("b"))), QStringLiteral("string:\"text\""));
}

void JsonPreferenceStoreTest::unsupportedValueIsIgnored_data() {
    QTest::addColumn<QVariant>("value");

    QTest::newRow("no value") << QVariant();
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a")});
    QTest::newRow("bytes") << QVariant(QByteArray("a"));
    QTest::newRow("invalid date") << QVariant(QDateTime());
    QTest::newRow("date past year 9999") << QVariant(QDateTime(QDate(12026, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("map holding a list") << QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{1}}});
    QTest::newRow("date before year 1") << QVariant(QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("string with a lone surrogate") << QVariant(QString(QChar(0xd800)));
    QTest::newRow("key with a lone surrogate") << QVariant(QVariantMap{{QString(QChar(0xdc00)), true}});
    QTest::newRow("maps nested beyond a hundred") << nestedMaps(101);
    QTest::newRow("bad value deep in a map") << QVariant(
        QVariantMap{{QStringLiteral("a"), nestedMaps(3)}, {QStringLiteral("b"), QByteArray("x")}});
}

void JsonPreferenceStoreTest::unsupportedValueIsIgnored() {
    QFETCH(QVariant, value);

    JsonPreferenceStore store;
    store.setValue(key, QStringLiteral("before"));
    QVERIFY(allSaved(store));
    const QByteArray before = contents(file());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^key not stored")));
    store.setValue(key, value);

    QCOMPARE(typed(store.value(key)), QStringLiteral("string:\"before\""));
    QCOMPARE(contents(file()), before);
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("string:\"before\""));
}

void JsonPreferenceStoreTest::changeOfUnstorableResultLeavesTheKey() {
    JsonPreferenceStore store;
    store.setValue(key, integer(1));
    QVERIFY(allSaved(store));
    const QByteArray before = contents(file());

    store.updateValue(key, [](const QVariant&) { return QVariant(QByteArray("bytes")); });
    store.updateValue(key, [](const QVariant&) { return nestedMaps(101); });
    QVERIFY(allSaved(store));

    QCOMPARE(typed(store.value(key)), QStringLiteral("integer:1"));
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:1"));
    QCOMPARE(contents(file()), before);
    QCOMPARE(store.unsavedChanges(), 0);
}

void JsonPreferenceStoreTest::corruptFileIsSetAsideAndReplaced_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good =
        R"({"format": 1, "values": {"key": {"type": "map", "value": {"n": {"type": "integer", "value": "1"}}}}})";
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("garbage bytes") << QByteArray::fromHex("00fffe") + " not json at all";
    QTest::newRow("truncated JSON") << good.left(good.size() / 2);
    QTest::newRow("array document") << QByteArray(R"([1, 2, 3])");
    QTest::newRow("no format") << QByteArray(R"({"values": {}})");
    QTest::newRow("format below the first") << QByteArray(R"({"format": 0, "values": {}})");
    QTest::newRow("values not an object") << QByteArray(R"({"format": 1, "values": []})");
}

void JsonPreferenceStoreTest::corruptFileIsSetAsideAndReplaced() {
    QFETCH(QByteArray, bytes);
    overwrite(file(), bytes);

    expectAsideWarning();
    JsonPreferenceStore store;

    QVERIFY(!store.value(key).isValid());
    QVERIFY(!QFileInfo::exists(file()));
    const QStringList aside = asideFiles();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(contents(folder() + u'/' + aside.first()), bytes);
    // Its owner hears of it once, with where the file went.
    const QStringList notices = store.takeNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().endsWith(aside.first() + QStringLiteral(" and defaults are used")),
             qPrintable(notices.first()));
    QVERIFY(store.takeNotices().isEmpty());

    store.setValue(key, true);
    QVERIFY(allSaved(store));
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(key)), QStringLiteral("bool:true"));
    QCOMPARE(asideFiles(), aside);
}

void JsonPreferenceStoreTest::wrongEntryIsAbsentAndKeptInTheFile_data() {
    QTest::addColumn<QByteArray>("entry");

    QTest::newRow("untagged entry") << QByteArray("true");
    QTest::newRow("unknown type tag") << QByteArray(R"({"type": "colour", "value": "red"})");
    QTest::newRow("tag and value disagree") << QByteArray(R"({"type": "bool", "value": "false"})");
    QTest::newRow("integer out of range")
        << QByteArray(R"({"type": "integer", "value": "9223372036854775808"})");
    QTest::newRow("not a date") << QByteArray(R"({"type": "date", "value": "yesterday"})");
    QTest::newRow("bad entry deep in a map")
        << QByteArray(R"({"type": "map", "value": {"n": {"type": "integer"}}})");
}

void JsonPreferenceStoreTest::wrongEntryIsAbsentAndKeptInTheFile() {
    QFETCH(QByteArray, entry);
    overwrite(file(),
              R"({"format": 1, "values": {"good": {"type": "bool", "value": true}, "key": )" + entry + "}}");

    JsonPreferenceStore store;
    QVERIFY(!store.value(key).isValid());
    QCOMPARE(typed(store.value(QStringLiteral("good"))), QStringLiteral("bool:true"));

    // Writing another key keeps the entry as it was, for whoever understands it.
    store.setValue(QStringLiteral("other"), integer(2));
    QVERIFY(allSaved(store));
    QVERIFY(asideFiles().isEmpty());
    const QJsonObject values = QJsonDocument::fromJson(contents(file())).object().value("values").toObject();
    QCOMPARE(values.value(key), QJsonDocument::fromJson("[" + entry + "]").array().first());
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(QStringLiteral("other"))), QStringLiteral("integer:2"));
    QCOMPARE(typed(reopened.value(QStringLiteral("good"))), QStringLiteral("bool:true"));

    store.setValue(key, QStringLiteral("now readable"));
    QVERIFY(allSaved(store));
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("string:\"now readable\""));
}

// A downgrade keeps the user's settings: a later version's file is read for what this version knows, and
// neither set aside nor written; changes last for the session.
void JsonPreferenceStoreTest::newerFormatIsReadAndLeftInPlace_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("entries of known and unknown shapes")
        << QByteArray(R"({"format": 2, "since": "2.0", "values": {"key": {"type": "bool", "value": true}, )"
                      R"("later": {"type": "colour", "value": "red"}}})")
        << QStringLiteral("bool:true");
    QTest::newRow("values laid out otherwise")
        << QByteArray(R"({"format": 3, "values": [{"key": true}]})") << QStringLiteral("absent");
}

void JsonPreferenceStoreTest::newerFormatIsReadAndLeftInPlace() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    overwrite(file(), bytes);

    {
        expectOnlyWarning(
            "preferences\\.json belongs to a newer version of cindervault \\(format \\d\\), so "
            "this one does not write it; changes are kept for this session only$");
        JsonPreferenceStore store;
        QCOMPARE(typed(store.value(key)), expected);

        store.setValue(key, integer(5));
        store.updateValue(QStringLiteral("count"), plusOne);
        QCOMPARE(typed(store.value(key)), QStringLiteral("integer:5"));
        QCOMPARE(typed(store.value(QStringLiteral("count"))), QStringLiteral("integer:1"));
        QCOMPARE(store.unsavedChanges(), 2);
        QVERIFY(store.unsavedReason().value_or(QString()).contains(QStringLiteral("newer version")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("2 preference changes were not saved")));
    }
    QCOMPARE(contents(file()), bytes);
    QVERIFY(asideFiles().isEmpty());
}

void JsonPreferenceStoreTest::folderInPlaceOfTheFileIsSetAside() {
    overwrite(file() + QStringLiteral("/inside"), "kept");

    expectAsideWarning();
    JsonPreferenceStore store;

    QVERIFY(!store.value(key).isValid());
    const QStringList aside = asideFiles();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(contents(folder() + u'/' + aside.first() + QStringLiteral("/inside")), QByteArray("kept"));
    store.setValue(key, true);
    QVERIFY(allSaved(store));
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("bool:true"));
}

// A FIFO in the file's place would block the reading thread (the resident's main thread) until somebody
// writes to it; a file far too large (a valid one too) would be read whole at every start. Both are set aside
// unread.
void JsonPreferenceStoreTest::fifoOrHugeFileIsSetAsideUnread_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("valid but far too large") << QStringLiteral("huge");
}

void JsonPreferenceStoreTest::fifoOrHugeFileIsSetAsideUnread() {
    QFETCH(QString, kind);
    QDir().mkpath(folder());
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    } else {
        const QByteArray filler(int(maximumPreferenceFileSize), 'x');
        overwrite(file(), R"({"format": 1, "values": {")" + key.toUtf8() +
                              R"(": {"type": "string", "value": ")" + filler + R"("}}})");
    }
    expectAsideWarning();
    QElapsedTimer timer;
    timer.start();
    JsonPreferenceStore store;
    qInfo("opened in %lld ms", timer.elapsed());
    QVERIFY(!store.value(key).isValid());
    QCOMPARE(asideFiles().size(), 1);
    QVERIFY(!QFileInfo::exists(file()));
    store.setValue(key, true);
    QVERIFY(allSaved(store));
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("bool:true"));
}

void JsonPreferenceStoreTest::eachCorruptStartKeepsItsOwnAsideFile() {
    overwrite(file(), "first");
    expectAsideWarning();
    JsonPreferenceStore first;
    overwrite(file(), "second");
    expectAsideWarning();
    JsonPreferenceStore second;

    const QStringList aside = asideFiles();
    QCOMPARE(aside.size(), 2);
    QList<QByteArray> kept{contents(folder() + u'/' + aside.at(0)), contents(folder() + u'/' + aside.at(1))};
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, (QList<QByteArray>{"first", "second"}));
}

void JsonPreferenceStoreTest::failedWriteKeepsTheValueInMemory() {
    // A file where the folder should be: neither the folder nor the file can be created.
    overwrite(home_->path() + QStringLiteral("/cindervault"), "not a folder");
    JsonPreferenceStore store;

    store.setValue(key, QVariant::fromValue(qint64(9)));

    QCOMPARE(typed(store.value(key)), QStringLiteral("integer:9"));
    QCOMPARE(contents(folder()), QByteArray("not a folder"));
}

void JsonPreferenceStoreTest::fileThatMayNotBeReadIsLeftAlone() {
    const QByteArray bytes = R"({"format": 1, "values": {"key": {"type": "bool", "value": true}}})";
    overwrite(file(), bytes);
    QVERIFY(QFile::setPermissions(file(), QFileDevice::Permissions()));
    const FileModesApply modes;
    QVERIFY(modes.holds());

    expectOnlyWarning("preferences\\.json may not be read .*kept for this session");
    JsonPreferenceStore store;
    store.setValue(key, QStringLiteral("one"));
    store.setValue(QStringLiteral("other"), integer(2));

    QCOMPARE(typed(store.value(key)), QStringLiteral("string:\"one\""));
    QCOMPARE(typed(store.value(QStringLiteral("other"))), QStringLiteral("integer:2"));
    QVERIFY(asideFiles().isEmpty());
    QVERIFY(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(contents(file()), bytes);
}

void JsonPreferenceStoreTest::readOnlyFolderWarnsOnceAndKeepsValues() {
    {
        JsonPreferenceStore store;
        store.setValue(key, integer(1));
    }
    const QByteArray before = contents(file());
    QVERIFY(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const FileModesApply modes;
    QVERIFY(modes.holds());

    JsonPreferenceStore store;
    expectOnlyWarning("folder .*cindervault is not writable; changes are kept for this session");
    store.setValue(key, integer(2));
    store.updateValue(QStringLiteral("count"),
                      [](const QVariant& current) { return integer(current.toLongLong() + 1); });
    QCOMPARE(typed(store.value(key)), QStringLiteral("integer:2"));
    QCOMPARE(typed(store.value(QStringLiteral("count"))), QStringLiteral("integer:1"));
    QCOMPARE(store.unsavedChanges(), 2);
    QCOMPARE(contents(file()), before);

    // Waiting would not help: a flush ends at once, saying why.
    QSignalSpy ended(&store, &JsonPreferenceStore::flushEnded);
    QElapsedTimer timer;
    timer.start();
    store.flush(std::chrono::seconds(10));
    QVERIFY(ended.wait());
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(
        store.unsavedReason().value_or(QString()).endsWith(QStringLiteral("cindervault is not writable")));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("2 preference changes were not saved")));
}

void JsonPreferenceStoreTest::twoStoresOnOneFileLoseNoWrite() {
    JsonPreferenceStore first;
    JsonPreferenceStore second;
    first.setValue(QStringLiteral("a"), integer(1));
    second.setValue(QStringLiteral("b"), integer(2));
    first.setValue(QStringLiteral("c"), integer(3));
    QVERIFY(allSaved(first));
    QVERIFY(allSaved(second));
    // Of two values of one key, the one saved later stays.
    second.setValue(QStringLiteral("a"), integer(4));
    QVERIFY(allSaved(second));

    // Each store knows the other's writes from its own next write on.
    first.setValue(QStringLiteral("d"), integer(5));
    QVERIFY(allSaved(first));
    QCOMPARE(typed(first.value(QStringLiteral("b"))), QStringLiteral("integer:2"));
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(QStringLiteral("a"))), QStringLiteral("integer:4"));
    QCOMPARE(typed(reopened.value(QStringLiteral("b"))), QStringLiteral("integer:2"));
    QCOMPARE(typed(reopened.value(QStringLiteral("c"))), QStringLiteral("integer:3"));
}

void JsonPreferenceStoreTest::countedKeyUpdatedByTwoStoresLosesNoRun() {
    const auto addRun = [](const QVariant& current) {
        QVariantMap runs = current.toMap();
        runs.insert(QStringLiteral("File → Save"),
                    integer(runs.value(QStringLiteral("File → Save")).toLongLong() + 1));
        return QVariant(runs);
    };
    JsonPreferenceStore resident;
    JsonPreferenceStore commandLine;
    for (int run = 0; run < 3; ++run) {
        commandLine.updateValue(key, addRun);
    }
    resident.updateValue(key, addRun);
    commandLine.updateValue(key, addRun);
    resident.updateValue(key, addRun);
    QVERIFY(allSaved(resident));
    QVERIFY(allSaved(commandLine));

    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("map{File → Save=integer:6}"));
}

void JsonPreferenceStoreTest::twoProcessesCountingAtOnceLoseNoRun() {
    constexpr int runs = 300;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 0; writer < 2; ++writer) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(writerRuns), QString::number(runs));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(), QStringList{});
        writers.push_back(std::move(process));
    }
    for (const auto& process : writers) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
    }
    qInfo("%d writes by two processes at once in %lld ms", 2 * runs, timer.elapsed());

    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:%1").arg(2 * runs));
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("preferences.json")});
}

void JsonPreferenceStoreTest::watchDeliversChangesOfAnotherWriter() {
    JsonPreferenceStore other;
    other.setValue(QStringLiteral("unchanged"), true);
    QVERIFY(allSaved(other));
    JsonPreferenceStore watching;
    watching.followChanges();
    QSignalSpy changes(&watching, &PreferenceStore::changed);

    // Every write replaces the file (a new inode): the second one is seen as well as the first.
    for (const qint64 value : {1, 2}) {
        other.setValue(key, integer(value));
        QVERIFY(changes.wait());
        QCOMPARE(changes.takeFirst().at(0).toStringList(), QStringList{key});
        QCOMPARE(typed(watching.value(key)), QStringLiteral("integer:%1").arg(value));
    }
    // The watching store's own write keeps what the other wrote.
    watching.setValue(QStringLiteral("mine"), true);
    QVERIFY(allSaved(watching));
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:2"));
}

void JsonPreferenceStoreTest::watchSeesAFileCreatedLater() {
    JsonPreferenceStore watching;  // no folder, no file yet
    watching.followChanges();
    QSignalSpy changes(&watching, &PreferenceStore::changed);

    JsonPreferenceStore().setValue(key, QStringLiteral("created"));

    QTRY_COMPARE(typed(watching.value(key)), QStringLiteral("string:\"created\""));
    QCOMPARE(changes.size(), 1);
}

void JsonPreferenceStoreTest::killedWritersLeaveNothingBehind_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("removed when a store opens") << false;
    QTest::newRow("removed when an open store writes") << true;
}

void JsonPreferenceStoreTest::killedWritersLeaveNothingBehind() {
    QFETCH(bool, openFirst);
    JsonPreferenceStore().setValue(key, integer(1));
    const QStringList foreign{QStringLiteral("preferences.json.bak"),
                              QStringLiteral("preferences.json.Ab12C"), QStringLiteral("other.json.Ab12Cd")};
    for (const QString& name : foreign) {
        overwrite(folder() + u'/' + name, "not ours");
    }
    std::unique_ptr<JsonPreferenceStore> store;
    if (openFirst) {
        store = std::make_unique<JsonPreferenceStore>();
    }
    for (int writer = 0; writer < 3; ++writer) {
        killedWriter(file(), DeathPoint::BeforeTheRename);
    }
    killedWriter(file(), DeathPoint::HoldingTheLock);
    QCOMPARE(folderEntries().size(), 1 + foreign.size() + 3 + 1);  // the file, theirs, temporaries, the lock

    QElapsedTimer timer;
    timer.start();
    if (openFirst) {
        store->setValue(key, integer(2));
    } else {
        store = std::make_unique<JsonPreferenceStore>();
    }
    QVERIFY2(timer.elapsed() < 100, "a dead writer's lock is taken over at once");
    QVERIFY(allSaved(*store));

    QStringList expected = foreign;
    expected.append(QStringLiteral("preferences.json"));
    expected.sort();
    QCOMPARE(folderEntries(), expected);
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:%1").arg(openFirst ? 2 : 1));
}

void JsonPreferenceStoreTest::busyLockDelaysTheSaveWithoutWaiting() {
    JsonPreferenceStore store;
    store.setValue(key, integer(1));
    QVERIFY(allSaved(store));
    QLockFile otherWriter(file() + QStringLiteral(".lock"));
    QVERIFY(otherWriter.tryLock(0));

    QElapsedTimer timer;
    timer.start();
    store.setValue(key, integer(2));
    const qint64 blockedMs = timer.elapsed();
    qInfo("a write against a busy lock returned after %lld ms", blockedMs);
    QVERIFY(blockedMs < 50);
    QCOMPARE(typed(store.value(key)), QStringLiteral("integer:2"));
    QCOMPARE(store.unsavedChanges(), 1);
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:1"));

    otherWriter.unlock();
    QTRY_COMPARE(store.unsavedChanges(), 0);
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:2"));
}

// What a flush does against another writer's hold on the lock (its owner, a process about to end, waits for
// it): it saves once the lock is free, or ends once its time is up and says who held the lock.
void JsonPreferenceStoreTest::flushWaitsForTheLock_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a writer that lets go after a moment") << QStringLiteral("moment") << true;
    QTest::newRow("a writer killed before it filled the lock") << QStringLiteral("unfilled") << true;
    QTest::newRow("a writer that holds it past the flush") << QStringLiteral("throughout") << false;
}

void JsonPreferenceStoreTest::flushWaitsForTheLock() {
    QFETCH(QString, holder);
    QFETCH(bool, saved);
    JsonPreferenceStore store;
    store.setValue(key, integer(1));
    QVERIFY(allSaved(store));
    QLockFile otherWriter(file() + QStringLiteral(".lock"));
    if (holder == QLatin1String("unfilled")) {
        overwrite(otherWriter.fileName(), {});
    } else {
        QVERIFY(otherWriter.tryLock(0));
    }
    store.setValue(key, integer(2));
    QCOMPARE(store.unsavedChanges(), 1);

    QObject releasing;  // ends the release with the lock, however the case ends
    if (holder == QLatin1String("moment")) {
        QTimer::singleShot(200, &releasing, [&otherWriter] { otherWriter.unlock(); });
    }
    // Shorter than the stale time after which QLockFile itself frees a lock file that names nobody.
    const std::chrono::milliseconds within(holder == QLatin1String("throughout") ? 300 : 1500);
    QSignalSpy ended(&store, &JsonPreferenceStore::flushEnded);
    store.flush(within);
    QVERIFY(ended.wait());
    QCOMPARE(ended.size(), 1);

    if (saved) {
        QCOMPARE(store.unsavedChanges(), 0);
        QVERIFY(!store.unsavedReason());
        QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("integer:2"));
        return;
    }
    QCOMPARE(store.unsavedChanges(), 1);
    QCOMPARE(store.unsavedReason().value_or(QString()),
             QStringLiteral("the preferences file %1 stayed locked by another process (pid %2) for 0.3 s")
                 .arg(file())
                 .arg(QCoreApplication::applicationPid()));
    otherWriter.unlock();
    QTRY_COMPARE(store.unsavedChanges(), 0);  // saved later all the same, for a store that lives on
}

// A disk that answers only when let go, as a sync does while another process fills the disk: the changes
// are the store's at once, more of them meanwhile are saved by the next write, each once (the store also
// sees its own replacement of the file through the watch), and another writer waits its turn without
// blocking.
void JsonPreferenceStoreTest::slowDiskHoldsNoChangeBack() {
    QSemaphore disk;
    QSemaphore writing;
    std::atomic<int> writes = 0;
    JsonPreferenceStore store(file(), [&](const QString& path, const QByteArray& bytes) {
        ++writes;
        writing.release();
        // Bounded, so that a store waiting for its own write fails the test rather than hanging it.
        if (!disk.tryAcquire(1, 30000)) {
            return PreferenceFileWrite{std::nullopt, QStringLiteral("the disk was never let go")};
        }
        return writePreferenceFile(path, bytes);
    });
    store.followChanges();
    store.setValue(key, integer(1));
    store.updateValue(QStringLiteral("count"), plusOne);
    store.updateValue(QStringLiteral("count"), plusOne);

    QCOMPARE(typed(store.value(key)), QStringLiteral("integer:1"));
    QCOMPARE(typed(store.value(QStringLiteral("count"))), QStringLiteral("integer:2"));
    QCOMPARE(store.unsavedChanges(), 3);
    QVERIFY(writing.tryAcquire(1, 30000));
    JsonPreferenceStore other;
    other.setValue(QStringLiteral("theirs"), true);
    QCOMPARE(other.unsavedChanges(), 1);  // the lock is held throughout the write

    disk.release(2);
    QVERIFY(allSaved(store));
    QCOMPARE(writes.load(), 2);
    QVERIFY(allSaved(other));
    QTRY_COMPARE(typed(store.value(QStringLiteral("theirs"))), QStringLiteral("bool:true"));
    QCOMPARE(typed(store.value(QStringLiteral("count"))), QStringLiteral("integer:2"));
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(key)), QStringLiteral("integer:1"));
    QCOMPARE(typed(reopened.value(QStringLiteral("count"))), QStringLiteral("integer:2"));
}

void JsonPreferenceStoreTest::failedWriteIsTriedAgainByTheNextChange() {
    bool fail = true;
    JsonPreferenceStore store(file(), [&fail](const QString& path, const QByteArray& bytes) {
        return fail ? PreferenceFileWrite{std::nullopt, QStringLiteral("the disk is full")}
                    : writePreferenceFile(path, bytes);
    });
    expectOnlyWarning("^the disk is full; changes are kept for this session only$");
    store.setValue(key, integer(1));
    store.updateValue(QStringLiteral("count"), plusOne);
    QSignalSpy ended(&store, &JsonPreferenceStore::flushEnded);
    store.flush(std::chrono::seconds(10));
    QVERIFY(ended.wait());
    QCOMPARE(store.unsavedChanges(), 2);
    QCOMPARE(store.unsavedReason(), QStringLiteral("the disk is full"));
    QVERIFY(!QFileInfo::exists(file()));

    fail = false;
    store.updateValue(QStringLiteral("count"), plusOne);
    QVERIFY(allSaved(store));
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(key)), QStringLiteral("integer:1"));
    QCOMPARE(typed(reopened.value(QStringLiteral("count"))), QStringLiteral("integer:2"));
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (const QByteArray runs = qgetenv(writerRuns); !runs.isEmpty()) {
        return countRunsAsAnotherProcess(runs.toInt());
    }
    JsonPreferenceStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_jsonpreferencestore.moc"
