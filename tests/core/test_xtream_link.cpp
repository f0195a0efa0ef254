/*
 * Checks tryExtractXtreamCredentials against a table of links. The data function lists each link
 * with whether credentials should be found and, if so, the expected base URL, username and
 * password. The test function runs once per row. Rows that expect success fix the form of the base
 * URL: the scheme is lower-cased, a scheme's default port is dropped, path, query and fragment are
 * removed, and IPv6 brackets are kept. They also fix how values are decoded. Rows that expect
 * failure cover a wrong scheme, missing or blank credentials, parameter names in the wrong case,
 * and links that do not parse.
 */
#include "core/utils/xtream_link.h"
#include "test_main.h"

using namespace stellacast;

class TestXtreamLink : public QObject {
    Q_OBJECT
private slots:
    // Each row must stream exactly five values in column order. Failure rows still supply three
    // empty strings so the row is complete, but extracts never reads them.
    void extracts_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");

        QTest::newRow("port kept, path and extra parameters dropped")
            << "http://tv.example.com:8080/get.php?username=a&password=b&type=m3u_plus" << true
            << "http://tv.example.com:8080"
            << "a"
            << "b";
        QTest::newRow("surrounding spaces, https, path")
            << "  https://tv.example.com/live/get.php?username=u&password=p  " << true
            << "https://tv.example.com"
            << "u"
            << "p";
        QTest::newRow("https default port left out")
            << "https://tv.example.com:443/get.php?username=u&password=p" << true
            << "https://tv.example.com"
            << "u"
            << "p";
        QTest::newRow("http default port left out")
            << "http://tv.example.com:80/get.php?username=u&password=p" << true
            << "http://tv.example.com"
            << "u"
            << "p";
        // Dropping a default port depends on the scheme. Port 443 is dropped with https and port
        // 80 with http, but 443 with http stays in the base URL.
        QTest::newRow("443 is not http's default")
            << "http://tv.example.com:443/get.php?username=u&password=p" << true
            << "http://tv.example.com:443"
            << "u"
            << "p";
        QTest::newRow("scheme compared in lower case")
            << "HTTP://tv.example.com/get.php?username=u&password=p" << true
            << "http://tv.example.com"
            << "u"
            << "p";
        // Worked example: username a+b reads as "a b", and password %20p%2Bq%26r%20 decodes to "
        // p+q&r ". An encoded plus stays a plus, an encoded ampersand does not split the
        // parameter, and the spaces at the edges survive.
        QTest::newRow("plus is a space, percent-decoding, values not trimmed")
            << "http://h.example/get.php?username=a+b&password=%20p%2Bq%26r%20" << true
            << "http://h.example"
            << "a b"
            << " p+q&r ";
        // Parameters are looked up by name, so type coming first and the #top fragment have no
        // effect on the result.
        QTest::newRow("parameter order and fragment do not matter")
            << "http://h.example/x?type=m3u&password=s3cret&username=me#top" << true
            << "http://h.example"
            << "me"
            << "s3cret";
        QTest::newRow("IPv6 host keeps its brackets")
            << "http://[::1]:8000/get.php?username=a&password=b" << true << "http://[::1]:8000"
            << "a"
            << "b";
        QTest::newRow("utf-8 in values")
            << "http://h.example/get.php?username=J%C3%BCrgen&password=%E2%82%AC" << true
            << "http://h.example" << QString::fromUtf8("Jürgen") << QString::fromUtf8("€");

        QTest::newRow("ftp scheme")
            << "ftp://h.example/get.php?username=a&password=b" << false << ""
            << ""
            << "";
        QTest::newRow("no password") << "http://h.example/get.php?username=a" << false << ""
                                     << ""
                                     << "";
        // Blankness is judged after decoding: %20%20 becomes two spaces and counts as no password.
        // A password with spaces around other text is kept untrimmed, as the percent-decoding row
        // shows.
        QTest::newRow("password only spaces")
            << "http://h.example/get.php?username=a&password=%20%20" << false << ""
            << ""
            << "";
        // A plus decodes to a space, so ++ is also two spaces and fails like the row above.
        QTest::newRow("password only plus signs")
            << "http://h.example/get.php?username=a&password=++" << false << ""
            << ""
            << "";
        QTest::newRow("username blank")
            << "http://h.example/get.php?username=&password=b" << false << ""
            << ""
            << "";
        // Username and Password do not match the lower-case names, so the link yields nothing.
        QTest::newRow("parameter names are case-sensitive")
            << "http://h.example/get.php?Username=a&Password=b" << false << ""
            << ""
            << "";
        QTest::newRow("empty") << "" << false << ""
                               << ""
                               << "";
        QTest::newRow("only spaces") << "   " << false << ""
                                     << ""
                                     << "";
        QTest::newRow("no scheme") << "h.example/get.php?username=a&password=b" << false << ""
                                   << ""
                                   << "";
        QTest::newRow("no host") << "http:///get.php?username=a&password=b" << false << ""
                                 << ""
                                 << "";
        // 99999 is above the largest TCP port, 65535, so the link does not parse and no
        // credentials come back.
        QTest::newRow("does not parse: bad port")
            << "http://h.example:99999/get.php?username=a&password=b" << false << ""
            << ""
            << "";
    }

    void extracts() {
        QFETCH(QString, link);
        QFETCH(bool, found);
        const auto credentials = tryExtractXtreamCredentials(link);
        QCOMPARE(credentials.has_value(), found);
        // Failure rows stop here, so their empty expected columns are never compared. The
        // dereferences below are reached only after has_value has matched true.
        if (!found) return;
        QFETCH(QString, base);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QCOMPARE(credentials->baseUrl, base);
        QCOMPARE(credentials->username, username);
        QCOMPARE(credentials->password, password);
    }
};

STELLACAST_TEST_MAIN(TestXtreamLink)
#include "test_xtream_link.moc"
