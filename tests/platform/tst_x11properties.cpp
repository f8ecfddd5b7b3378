#include "platform/linux/x11/X11Properties.h"

#include <QTest>

#include <cstring>

using namespace cv;

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

namespace {

X11PropertyValue words(const QList<quint32>& items, int format = 32) {
    QByteArray bytes(items.size() * qsizetype(sizeof(quint32)), '\0');
    if (!items.isEmpty()) {
        std::memcpy(bytes.data(), items.constData(), size_t(bytes.size()));
    }
    return X11PropertyValue{format, bytes};
}

}  // namespace

class X11PropertiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wmClassNameIsTheSecondString_data();
    void wmClassNameIsTheSecondString();
    void gtkApplicationIdComesBeforeTheClass_data();
    void gtkApplicationIdComesBeforeTheClass();
    void card32ItemsOnlyOfFormat32();
};

void X11PropertiesTest::wmClassNameIsTheSecondString_data() {
    QTest::addColumn<QByteArray>("wmClass");
    QTest::addColumn<OptionalText>("name");
    using namespace Qt::StringLiterals;
    QTest::newRow("instance and class") << "mousepad\0Mousepad\0"_ba << OptionalText(u"Mousepad"_s);
    QTest::newRow("no final NUL") << "galculator\0Galculator"_ba << OptionalText(u"Galculator"_s);
    QTest::newRow("empty instance") << "\0Galculator\0"_ba << OptionalText(u"Galculator"_s);
    QTest::newRow("extra strings ignored") << "a\0B\0c\0"_ba << OptionalText(u"B"_s);
    QTest::newRow("Latin-1") << "caf\0Caf\xe9\0"_ba << OptionalText(u"Caf\u00e9"_s);
    QTest::newRow("instance only") << "mousepad\0"_ba << OptionalText();
    QTest::newRow("no NUL at all") << "mousepad"_ba << OptionalText();
    QTest::newRow("empty class") << "mousepad\0\0"_ba << OptionalText();
    QTest::newRow("missing") << QByteArray() << OptionalText();
}

void X11PropertiesTest::wmClassNameIsTheSecondString() {
    QFETCH(QByteArray, wmClass);
    QFETCH(OptionalText, name);
    QCOMPARE(wmClassName(wmClass), name);
}

void X11PropertiesTest::gtkApplicationIdComesBeforeTheClass_data() {
    QTest::addColumn<QByteArray>("gtkApplicationId");
    QTest::addColumn<OptionalText>("wmClass");
    QTest::addColumn<OptionalText>("identifier");
    using namespace Qt::StringLiterals;
    const OptionalText mousepad = u"Mousepad"_s;
    QTest::newRow("application id") << "org.xfce.mousepad"_ba << mousepad
                                    << OptionalText(u"org.xfce.mousepad"_s);
    QTest::newRow("stored with its NUL")
        << "org.xfce.mousepad\0"_ba << mousepad << OptionalText(u"org.xfce.mousepad"_s);
    QTest::newRow("UTF-8") << "org.example.Caf\xc3\xa9"_ba << OptionalText()
                           << OptionalText(u"org.example.Caf\u00e9"_s);
    QTest::newRow("no application id") << QByteArray() << mousepad << mousepad;
    QTest::newRow("only a NUL") << "\0"_ba << mousepad << mousepad;
    QTest::newRow("neither") << QByteArray() << OptionalText() << OptionalText();
}

void X11PropertiesTest::gtkApplicationIdComesBeforeTheClass() {
    QFETCH(QByteArray, gtkApplicationId);
    QFETCH(OptionalText, wmClass);
    QFETCH(OptionalText, identifier);
    QCOMPARE(applicationIdentifier(gtkApplicationId, wmClass), identifier);
}

void X11PropertiesTest::card32ItemsOnlyOfFormat32() {
    const X11PropertyValue windows = words({0x600003, 0x400003, 0x800001});
    QCOMPARE(card32List(windows), (QList<quint32>{0x600003, 0x400003, 0x800001}));
    QCOMPARE(firstCard32(windows), std::optional<quint32>(0x600003));

    // A missing property, one of another format, and a value too short for one item.
    for (const X11PropertyValue& value :
         {X11PropertyValue{}, words({22421}, 8), X11PropertyValue{32, QByteArray("\1\2\3", 3)}}) {
        QCOMPARE(card32List(value), QList<quint32>());
        QCOMPARE(firstCard32(value), std::nullopt);
    }
}

QTEST_GUILESS_MAIN(X11PropertiesTest)
#include "tst_x11properties.moc"
