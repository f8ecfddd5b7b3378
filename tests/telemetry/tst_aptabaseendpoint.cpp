#include "telemetry/AptabaseEndpoint.h"

#include <QTest>

using namespace cv;

class AptabaseEndpointTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endpointFromKeyAndHost_data();
    void endpointFromKeyAndHost();
};

void AptabaseEndpointTest::endpointFromKeyAndHost_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");  // empty: none

    QTest::newRow("US") << "A-US-1234567890"
                        << ""
                        << "https://us.aptabase.com/api/v0/event";
    QTest::newRow("EU") << "A-EU-0000000001"
                        << ""
                        << "https://eu.aptabase.com/api/v0/event";
    QTest::newRow("DEV") << "A-DEV-1234567890"
                         << ""
                         << "http://localhost:3000/api/v0/event";
    QTest::newRow("SH with host") << "A-SH-1234567890"
                                  << "https://events.example.org"
                                  << "https://events.example.org/api/v0/event";
    QTest::newRow("SH without host") << "A-SH-1234567890"
                                     << ""
                                     << "";
    QTest::newRow("SH with blank host") << "A-SH-1234567890"
                                        << "  "
                                        << "";
    QTest::newRow("host overrides region") << "A-US-1234567890"
                                           << "http://127.0.0.1:8080"
                                           << "http://127.0.0.1:8080/api/v0/event";
    QTest::newRow("host without scheme") << "A-SH-1234567890"
                                         << "events.example.org:8443"
                                         << "https://events.example.org:8443/api/v0/event";
    QTest::newRow("host with trailing slash") << "A-SH-1234567890"
                                              << "https://events.example.org/"
                                              << "https://events.example.org/api/v0/event";
    QTest::newRow("host with a path") << "A-SH-1234567890"
                                      << "https://example.org/aptabase"
                                      << "https://example.org/aptabase/api/v0/event";
    QTest::newRow("host without a name") << "A-SH-1234567890"
                                         << "https://"
                                         << "";
    QTest::newRow("empty key") << ""
                               << "https://events.example.org"
                               << "";
    QTest::newRow("unknown region") << "A-XX-1234567890"
                                    << "https://events.example.org"
                                    << "";
    QTest::newRow("nine digits") << "A-US-123456789"
                                 << ""
                                 << "";
    QTest::newRow("eleven digits") << "A-US-12345678901"
                                   << ""
                                   << "";
    QTest::newRow("letter among digits") << "A-US-12345678x0"
                                         << ""
                                         << "";
    QTest::newRow("lower case") << "a-us-1234567890"
                                << ""
                                << "";
    QTest::newRow("other prefix") << "B-US-1234567890"
                                  << ""
                                  << "";
    QTest::newRow("surrounding space") << " A-US-1234567890"
                                       << ""
                                       << "";
}

void AptabaseEndpointTest::endpointFromKeyAndHost() {
    QFETCH(QString, key);
    QFETCH(QString, host);
    QFETCH(QString, expected);
    const std::optional<QUrl> url = aptabaseEndpoint(key, host);
    QCOMPARE(url.has_value(), !expected.isEmpty());
    if (url) {
        QCOMPARE(url->toString(), expected);
    }
}

QTEST_GUILESS_MAIN(AptabaseEndpointTest)
#include "tst_aptabaseendpoint.moc"
