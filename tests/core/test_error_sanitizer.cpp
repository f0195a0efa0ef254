/*
 * Table-driven checks of sanitizeErrorMessage: each row pairs an input with the text expected once
 * every address with a lowercase http or https scheme is replaced by "[link removed]". The rows
 * fix where an address starts and ends: a scheme alone is kept, a match may begin inside a word,
 * and whitespace, line breaks and the no-break space end it.
 */
#include "core/utils/error_sanitizer.h"
#include "test_main.h"

using namespace stellacast;

class TestErrorSanitizer : public QObject {
    Q_OBJECT
private slots:
    void sanitizes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("address followed by a status")
            << "Failed to load http://tv.example.com/get.php?username=a&password=b (404)"
            << "Failed to load [link removed] (404)";
        QTest::newRow("two addresses")
            << "https://a.example/x redirected to http://b.example:8080/y?z=1"
            << "[link removed] redirected to [link removed]";
        QTest::newRow("address at the end") << "Bad: https://a.example"
                                            << "Bad: [link removed]";
        QTest::newRow("address without a scheme kept") << "Cannot reach tv.example.com/get.php"
                                                       << "Cannot reach tv.example.com/get.php";
        // Only the lowercase scheme counts, so an uppercase one is left as written.
        QTest::newRow("scheme is case-sensitive") << "HTTP://a.example"
                                                  << "HTTP://a.example";
        QTest::newRow("scheme alone is no address") << "http:// and https://"
                                                    << "http:// and https://";
        // Matching starts at the scheme even inside a word; the letter before it stays.
        QTest::newRow("inside a word") << "xhttps://a.example/b"
                                       << "x[link removed]";
        QTest::newRow("line ends end an address") << "http://a.example\nhttp://b.example\r\nend"
                                                  << "[link removed]\n[link removed]\r\nend";
        QTest::newRow("no-break space ends an address")
            << QString::fromUtf8("see http://a.example/\u00a0now")
            << QString::fromUtf8("see [link removed]\u00a0now");
        // The closing quote is removed with the address, leaving the opening quote alone.
        QTest::newRow("quotes stay part of the address") << "url \"http://a.example/x\" failed"
                                                         << "url \"[link removed] failed";
        QTest::newRow("nothing to remove") << "Connection refused"
                                           << "Connection refused";
        QTest::newRow("empty") << ""
                               << "";
    }

    void sanitizes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Each row runs through the one call and must give exactly the expected text.
        QCOMPARE(sanitizeErrorMessage(text), expected);
    }
};

STELLACAST_TEST_MAIN(TestErrorSanitizer)
#include "test_error_sanitizer.moc"
