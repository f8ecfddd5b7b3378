#include "platform/linux/JsonPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace cv;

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

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void expectAsideWarning() {
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("moved to .*preferences\\.json\\.corrupt-")));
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
    void corruptFileIsSetAsideAndReplaced_data();
    void corruptFileIsSetAsideAndReplaced();
    void unreadableFileIsSetAside();
    void folderInPlaceOfTheFileIsSetAside();
    void eachCorruptStartKeepsItsOwnAsideFile();
    void failedWriteKeepsTheValueInMemory();

private:
    QString folder() const { return home_->path() + QStringLiteral("/cindervault"); }
    QString file() const { return folder() + QStringLiteral("/preferences.json"); }
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList asideFiles() const {
        return QDir(folder()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::AllEntries,
                                        QDir::Name);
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

    QVERIFY(QFileInfo(file()).isFile());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
}

void JsonPreferenceStoreTest::valueKeepsItsTypeInANewStore_data() {
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("expected");

    const auto integer = [](qint64 value) { return QVariant::fromValue(value); };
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
    same("infinity", std::numeric_limits<double>::infinity());
    same("negative infinity", -std::numeric_limits<double>::infinity());
    same("string false", QStringLiteral("false"));
    same("numeric string", QStringLiteral("42"));
    same("date-like string", utc.toString(Qt::ISODateWithMs));
    same("empty string", QString());
    same("unicode string", QStringLiteral("Größe — 設定 \"quoted\"\n"));
    same("date with milliseconds", utc);
    QTest::newRow("offset date becomes UTC")
        << QVariant(QDateTime(QDate(2026, 12, 17), QTime(11, 54, 55, 123), Qt::OffsetFromUTC, 3600))
        << QVariant(utc);
    same("empty map", QVariantMap());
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
}

void JsonPreferenceStoreTest::unsupportedValueIsIgnored() {
    QFETCH(QVariant, value);

    JsonPreferenceStore store;
    store.setValue(key, QStringLiteral("before"));
    const QByteArray before = contents(file());

    store.setValue(key, value);

    QCOMPARE(typed(store.value(key)), QStringLiteral("string:\"before\""));
    QCOMPARE(contents(file()), before);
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
    QTest::newRow("newer format") << QByteArray(R"({"format": 2, "values": {}})");
    QTest::newRow("values not an object") << QByteArray(R"({"format": 1, "values": []})");
    QTest::newRow("untagged entry") << QByteArray(R"({"format": 1, "values": {"key": true}})");
    QTest::newRow("unknown type tag")
        << QByteArray(R"({"format": 1, "values": {"key": {"type": "colour", "value": "red"}}})");
    QTest::newRow("tag and value disagree")
        << QByteArray(R"({"format": 1, "values": {"key": {"type": "bool", "value": "false"}}})");
    QTest::newRow("integer out of range") << QByteArray(
        R"({"format": 1, "values": {"key": {"type": "integer", "value": "9223372036854775808"}}})");
    QTest::newRow("not a date") << QByteArray(
        R"({"format": 1, "values": {"key": {"type": "date", "value": "yesterday"}}})");
    QTest::newRow("bad entry deep in a map") << QByteArray(
        R"({"format": 1, "values": {"key": {"type": "map", "value": {"n": {"type": "integer"}}}}})");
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

    store.setValue(key, true);
    const JsonPreferenceStore reopened;
    QCOMPARE(typed(reopened.value(key)), QStringLiteral("bool:true"));
    QCOMPARE(asideFiles(), aside);
}

void JsonPreferenceStoreTest::unreadableFileIsSetAside() {
    if (::geteuid() == 0) {
        QSKIP("root reads files whatever their mode");
    }
    const QByteArray bytes = R"({"format": 1, "values": {}})";
    overwrite(file(), bytes);
    QVERIFY(QFile::setPermissions(file(), QFileDevice::Permissions()));

    expectAsideWarning();
    JsonPreferenceStore store;

    QVERIFY(!store.value(key).isValid());
    QCOMPARE(asideFiles().size(), 1);
    store.setValue(key, true);
    QCOMPARE(typed(JsonPreferenceStore().value(key)), QStringLiteral("bool:true"));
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

QTEST_GUILESS_MAIN(JsonPreferenceStoreTest)
#include "tst_jsonpreferencestore.moc"
