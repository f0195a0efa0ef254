/*
 * Exercises the M3U line pipeline one piece at a time: URL detection, naming from an address,
 * EXTINF title and attribute reading, EXTGRP groups, UTF-8 decoding with replacement, line
 * splitting, the full parser with series grouping, and the JSON line writer. Data-driven slots
 * pair a _data table with a body that fetches its columns, so each row runs as its own case. The
 * helpers drive the real pipeline: a LineSplitter turns bytes into lines and an M3uLineParser
 * turns lines into ChannelItem batches, each flattened into one pipe-joined string. Several checks
 * repeat one input under different chunkings so results cannot depend on where byte boundaries
 * fall.
 */
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/utils/error.h"
#include "data/models/map_form.h"
#include "data/services/playlist_parser/channel_json_line.h"
#include "data/services/playlist_parser/line_splitter.h"
#include "data/services/playlist_parser/m3u_line_parser.h"
#include "data/services/playlist_parser/m3u_line_rules.h"
#include "data/services/playlist_parser/utf8_decoding.h"
#include "test_main.h"

using namespace stellacast;

namespace {

QString optionalText(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("<none>");
}
// Same rendering for a view, copied into a QString so the comparison owns its text.
QString optionalText(const std::optional<QStringView>& value) {
    return value ? value->toString() : QStringLiteral("<none>");
}

// One record as "id|name|group|logo|category|series title".
QString describe(const ChannelItem& item) {
    // The field order here must match the expected strings in parse_data; enumName gives the
    // category text, seen there as "live", "movie" or "series".
    return QStringList{item.id,
                       item.name,
                       optionalText(item.groupName),
                       optionalText(item.logoUrl),
                       enumName(item.category),
                       optionalText(item.seriesTitle)}
        .join(u'|');
}

// batchSizes gets one entry per batch callback, in arrival order, so batching can be checked apart
// from content; records holds every item of every batch in that same order.
struct Parsed {
    QList<qsizetype> batchSizes;
    QStringList records;
    bool headerSeen = false;
};

// Runs the line pipeline as the worker does: bytes fed in the given chunk size.
Parsed parseBody(const QByteArray& body, qsizetype chunk = 4096) {
    Parsed parsed;
    // The playlist id "p" becomes the prefix of every expected id, as in "p_0" or
    // "p_series_<hash>".
    M3uLineParser parser(QStringLiteral("p"), [&](QList<ChannelItem> batch) {
        parsed.batchSizes.append(batch.size());
        for (const auto& item : batch) parsed.records.append(describe(item));
    });
    // Each complete line is handed to the parser as soon as the splitter finds it.
    LineSplitter splitter([&](QStringView line) { parser.parseLine(line); });
    // The last chunk is cut short by std::min: a 10-byte body with chunk 3 is fed as 3, 3, 3 and 1
    // bytes.
    for (qsizetype at = 0; at < body.size(); at += chunk)
        splitter.feed(body.constData() + at, std::min(chunk, body.size() - at));
    // Order matters: finish emits a final unterminated line, flush then sends the partial batch,
    // and series rows go out last and only when a header was seen, which is why series rows follow
    // ordinary entries in the expected lists.
    splitter.finish();
    parser.flush();
    parsed.headerSeen = parser.headerSeen();
    if (parsed.headerSeen) parser.sendSeriesRows();
    return parsed;
}

// Feeds the body in exactly two pieces; firstChunk may be 0 or the whole size, so one of the two
// feeds can be empty.
QStringList splitLines(const QByteArray& body, qsizetype firstChunk) {
    QStringList lines;
    LineSplitter splitter([&](QStringView line) { lines.append(line.toString()); });
    splitter.feed(body.constData(), firstChunk);
    splitter.feed(body.constData() + firstChunk, body.size() - firstChunk);
    splitter.finish();
    return lines;
}

}  // namespace

// Each slot either checks one rule function directly or runs bytes through parseBody or splitLines
// and compares the resulting text.
class TestM3uLineRules : public QObject {
    Q_OBJECT
private slots:
    void isUrl_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("expected");
        QTest::newRow("http") << "http://a" << true;
        QTest::newRow("https") << "https://a/b.m3u8" << true;
        QTest::newRow("rtmp") << "rtmp://a" << true;
        QTest::newRow("rtsp") << "rtsp://a" << true;
        QTest::newRow("rtp with 7 characters") << "rtp://a" << true;
        QTest::newRow("udp of 6 characters") << "udp://" << false;
        QTest::newRow("scheme in capitals") << "HTTP://a/b" << false;
        QTest::newRow("leading blank") << " http://a/b" << false;
        QTest::newRow("ftp") << "ftp://a/b" << false;
        QTest::newRow("relative path") << "/live/a.ts" << false;
    }
    void isUrl() {
        QFETCH(QString, line);
        QFETCH(bool, expected);
        QCOMPARE(m3u::isUrl(line), expected);
    }

    void nameFromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last segment without extension") << "http://h/live/a/stream.ts"
                                                        << "stream";
        QTest::newRow("query and fragment ignored") << "http://h/a/123.m3u8?t=1#x"
                                                    << "123";
        QTest::newRow("percent-decoded") << "http://h/My%20Chan%C3%A9l.ts"
                                         << "My Chanél";
        QTest::newRow("only the last extension") << "http://h/a.b.ts"
                                                 << "a.b";
        QTest::newRow("extension needs word characters") << "http://h/a.t-s"
                                                         << "a.t-s";
        // With no path the name comes from the host, lower-cased, port removed and cut at its
        // first dot: "Example.COM:8080" gives "example".
        QTest::newRow("no path gives the host") << "http://Example.COM:8080"
                                                << "example";
        QTest::newRow("root path gives the host") << "http://tv.example/"
                                                  << "tv";
        // A trailing slash leaves an empty last segment, and that empty string is returned rather
        // than the host.
        QTest::newRow("trailing slash gives an empty segment") << "http://h/a/"
                                                               << "";
        // The "@" user part is dropped and the final ".1" is removed as if it were an extension,
        // leaving "239.0.0".
        QTest::newRow("multicast with user part") << "udp://@239.0.0.1:1234"
                                                  << "239.0.0";
        QTest::newRow("ipv6 host") << "http://[::1]:80"
                                   << "::1";
        // A host part that cannot be read, such as a port with a letter or an unclosed bracket,
        // falls back to the fixed name "Channel".
        QTest::newRow("bad port") << "http://h:8o/a.ts"
                                  << "Channel";
        QTest::newRow("unclosed ipv6") << "http://[::1/a.ts"
                                       << "Channel";
        QTest::newRow("bare percent kept") << "http://h/100%.ts"
                                           << "100%";
    }
    void nameFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(m3u::nameFromUrl(url), expected);
    }

    void extinfoName_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // The title starts after the last comma, so a comma inside an earlier quoted attribute
        // does not matter; the trailing no-break space is trimmed too.
        QTest::newRow("after the last comma, trimmed") << "#EXTINF:-1 a=\"x,y\", News \u00A0"
                                                       << "News";
        QTest::newRow("comma last") << "#EXTINF:-1,"
                                    << "<none>";
        // An ideographic space counts as blank, so a title made only of blanks gives no name
        // rather than an empty one.
        QTest::newRow("only blanks") << "#EXTINF:-1,\u3000 "
                                     << "<none>";
        QTest::newRow("no comma") << "#EXTINF:-1 tvg-id=\"a\""
                                  << "<none>";
    }
    void extinfoName() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(optionalText(m3u::extinfoName(line)), expected);
    }

    void attributes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("group");
        QTest::newRow("single-quoted name, double-quoted group")
            << "#EXTINF:-1 tvg-name='News 24' group-title=\"World\",Other"
            << "News 24"
            << "<none>"
            << "World";
        // Double-quoted values are preferred over single-quoted ones even when the single-quoted
        // one comes first in the line.
        QTest::newRow("double quotes win wherever they are")
            << "#EXTINF:-1 tvg-logo='a' tvg-logo=\"b\""
            << "<none>"
            << "b"
            << "<none>";
        QTest::newRow("attribute names in capitals")
            << "#EXTINF:-1 TVG-NAME=\"A\" Tvg-Logo=\"L\" GROUP-TITLE=\"G\""
            << "A"
            << "L"
            << "G";
        QTest::newRow("group-title beats an earlier tvg-group")
            << "#EXTINF:-1 tvg-group=\"T\" group-title=\"G\""
            << "<none>"
            << "<none>"
            << "G";
        // A blank group-title yields no group at all; it does not fall back to the later
        // tvg-group.
        QTest::newRow("blank group-title gives none, not tvg-group")
            << "#EXTINF:-1 group-title=\" \" tvg-group=\"T\""
            << "<none>"
            << "<none>"
            << "<none>";
        QTest::newRow("group trimmed") << "#EXTINF:-1 group-title=\" G \u00A0\""
                                       << "<none>"
                                       << "<none>"
                                       << "G";
        QTest::newRow("empty name kept") << "#EXTINF:-1 tvg-name=\"\",T"
                                         << ""
                                         << "<none>"
                                         << "<none>";
        QTest::newRow("unclosed value") << "#EXTINF:-1 tvg-name=\"abc"
                                        << "<none>"
                                        << "<none>"
                                        << "<none>";
        // Attribute names are matched anywhere in the line, even as the tail of a longer word like
        // "xtvg-name".
        QTest::newRow("inside a longer name") << "#EXTINF:-1 xtvg-name=\"A\""
                                              << "A"
                                              << "<none>"
                                              << "<none>";
        QTest::newRow("space before the quote") << "#EXTINF:-1 tvg-name= \"A\""
                                                << "<none>"
                                                << "<none>"
                                                << "<none>";
    }
    void attributes() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, logo);
        QFETCH(QString, group);
        const auto read = m3u::readExtinfAttributes(line);
        QCOMPARE(optionalText(read.name), name);
        QCOMPARE(optionalText(read.logo), logo);
        QCOMPARE(optionalText(read.group), group);
        // extractGroup on its own must give the same group as the full attribute read.
        QCOMPARE(optionalText(m3u::extractGroup(line)), group);
    }

    // The one-pass attribute scan against the attribute patterns run on PCRE2.
    void attributesAgreeWithRegexesOnGeneratedLines() {
        // Builds a caseless pattern by bracketing each letter with its upper case: "tvg-name="
        // becomes "[tT][vV][gG]-[nN]..." followed by the quote, a capture of non-quote characters
        // and the closing quote.
        const auto pattern = [](const char* name, QChar quote) {
            QString caseless;
            for (const QChar c : QString::fromLatin1(name))
                caseless +=
                    c.isLetter() ? QStringLiteral("[%1%2]").arg(c, c.toUpper()) : QString(c);
            return QRegularExpression(caseless + quote + "([^" + quote + "]*)" + quote);
        };
        // Index [which][0] is the double-quote pattern and [1] the single-quote one; first tries
        // them in that order over the whole line, which is the "double quotes win" rule.
        const QRegularExpression patterns[2][2] = {
            {pattern("tvg-name=", u'"'), pattern("tvg-name=", u'\'')},
            {pattern("tvg-logo=", u'"'), pattern("tvg-logo=", u'\'')}};
        const auto first = [&](const QString& line, int which) -> std::optional<QString> {
            for (const auto& re : patterns[which]) {
                const auto m = re.match(line);
                if (m.hasMatch()) return m.captured(1);
            }
            return std::nullopt;
        };
        // The pieces mix attribute names in both cases, both quote kinds, blanks, commas, equals
        // signs, a non-ASCII letter and filler, so random joins produce unclosed, nested and
        // repeated values.
        const QStringList pieces = {"tvg-name=",  "TVG-name=", "tvg-logo=", "group-title=",
                                    "tvg-group=", "\"",        "'",         "a",
                                    " ",          ",",         "=",         "ſ",
                                    "x"};
        // The fixed seed makes all 20000 lines identical on every run, so a failing line can be
        // reproduced; bounded(12) adds between 0 and 11 pieces.
        QRandomGenerator random(99);
        for (int i = 0; i < 20000; ++i) {
            QString line = QStringLiteral("#EXTINF:-1 ");
            for (int n = random.bounded(12); n > 0; --n)
                line += pieces[random.bounded(int(pieces.size()))];
            const auto read = m3u::readExtinfAttributes(line);
            QCOMPARE(optionalText(read.name), optionalText(first(line, 0)));
            QCOMPARE(optionalText(read.logo), optionalText(first(line, 1)));
        }
    }

    void extgrp_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "#EXTGRP:Sports"
                               << "Sports";
        // Leading and trailing blanks, including the em space, are trimmed from the group.
        QTest::newRow("blanks around") << "#EXTGRP: \u2003Sports  "
                                       << "Sports";
        // Only blanks after the colon give an empty group, not an absent one.
        QTest::newRow("empty capture") << "#EXTGRP:   "
                                       << "";
        // A line separator inside the value makes the line give no group, yet one among the
        // leading blanks is skipped like any blank.
        QTest::newRow("line separator in the value") << "#EXTGRP:a\u2028b"
                                                     << "<none>";
        QTest::newRow("line separator among the leading blanks") << "#EXTGRP:\u2028b"
                                                                 << "b";
        // The tag is matched with its case as written, so a lower-case tag is not recognised.
        QTest::newRow("case as written") << "#extgrp:Sports"
                                         << "<none>";
    }
    void extgrp() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(optionalText(m3u::extgrpGroup(line)), expected);
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QByteArray("abc") << "abc";
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") << "é€😀";
        // The decoder keeps a byte order mark as U+FEFF; only the splitter drops one, and only at
        // the start of the stream.
        QTest::newRow("byte order mark kept")
            << QByteArray("\xEF\xBB\xBF#") << QString(QChar(0xFEFF)) + "#";
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << "a\uFFFDz";
        // A truncated multi-byte sequence becomes a single replacement character, while the
        // overlong, surrogate and out-of-range rows below give one replacement per byte.
        QTest::newRow("truncated sequence is one replacement")
            << QByteArray("\xE2\x82z") << "\uFFFDz";
        QTest::newRow("truncated at the end") << QByteArray("a\xF0\x9F\x98") << "a\uFFFD";
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << "\uFFFD\uFFFD";
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << "\uFFFD\uFFFD\uFFFD\uFFFD";
        // A run of 26 ASCII bytes comes before the invalid byte, and the text on both sides of it
        // must survive unchanged.
        QTest::newRow("long ascii run then invalid")
            << QByteArray("0123456789abcdefghijklmnop\xFFq") << "0123456789abcdefghijklmnop\uFFFDq";
    }
    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QString out;
        decodeUtf8Replacing(bytes.constData(), bytes.size(), out);
        QCOMPARE(out, expected);
    }

    void lineEndingsAtEverySplit_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // CRLF, a lone CR and a lone LF each end one line, so "d\r\r\n" yields "d" and then an
        // empty line, and the unterminated "f" is emitted by finish.
        QTest::newRow("mixed terminators") << QByteArray("a\r\nb\rc\nd\r\r\ne\n\nf")
                                           << QStringList{"a", "b", "c", "d", "", "e", "", "f"};
        QTest::newRow("terminator at the end") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("lone CR at the end") << QByteArray("a\r") << QStringList{"a"};
        // Three terminators give three empty lines; a terminator at the very end adds no extra
        // empty line.
        QTest::newRow("empty lines only") << QByteArray("\n\r\n\r") << QStringList{"", "", ""};
        QTest::newRow("multi-byte character")
            << QByteArray("\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC") << QStringList{"été", "€"};
        QTest::newRow("malformed before a terminator")
            << QByteArray("a\xE2\x82\r\nb") << QStringList{"a\uFFFD", "b"};
        // Only the mark that opens the stream is dropped; a later one stays as U+FEFF at the start
        // of its line.
        QTest::newRow("byte order mark opening the stream is dropped")
            << QByteArray(
                   "\xEF\xBB\xBF#EXTM3U\n\xEF\xBB\xBF"
                   "b")
            << QStringList{"#EXTM3U", QString(QChar(0xFEFF)) + "b"};
        // A stream holding only the mark still yields one empty line.
        QTest::newRow("byte order mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{""};
    }
    // Every way of cutting the body into two chunks gives the same lines.
    void lineEndingsAtEverySplit() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        // Cuts run from 0 to the full size inclusive, so a split inside a CRLF pair or inside a
        // multi-byte character is covered; the failure message is the cut position.
        for (qsizetype cut = 0; cut <= body.size(); ++cut)
            QVERIFY2(splitLines(body, cut) == expected, qPrintable(QString::number(cut)));
    }

    void overlongLineFails() {
        QStringList lines;
        // The line limit is 10: "0123456" is pending with 7 characters, and adding "789ab" reaches
        // 12, so the second feed throws while "short" has already been delivered.
        LineSplitter splitter([&](QStringView line) { lines.append(line.toString()); }, 10);
        splitter.feed(QByteArray("short\n0123456"));
        QVERIFY_THROWS_EXCEPTION(Error, splitter.feed(QByteArray("789ab")));
        QCOMPARE(lines, QStringList{"short"});
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // Lines before the first EXTINF are ignored, including the address line, and ids count
        // from 0 among the emitted entries.
        QTest::newRow("header after blanks and comments")
            << QByteArray("\n# comment\nhttp://h/skipped.ts\n#EXTINF:-1,A\nhttp://h/a.ts\n")
            << QStringList{"p_0|A|<none>|<none>|live|<none>"};
        QTest::newRow("byte order mark before the first entry")
            << QByteArray("\xEF\xBB\xBF#EXTINF:-1,A\nhttp://h/a.ts\n")
            << QStringList{"p_0|A|<none>|<none>|live|<none>"};
        // An EXTINF line without its colon opens the playlist but supplies no title, so the name
        // comes from the address.
        QTest::newRow("EXTINF without colon only opens the playlist")
            << QByteArray("#EXTINF -1,A\nhttp://h/a.ts")
            << QStringList{"p_0|a|<none>|<none>|live|<none>"};
        QTest::newRow("quoted attributes and title")
            << QByteArray(
                   "#EXTM3U\n#EXTINF:-1 tvg-name='News 24' group-title=\"World\",Other\n"
                   "http://h/1.ts")
            << QStringList{"p_0|News 24|World|<none>|live|<none>"};
        QTest::newRow("EXTGRP fills a missing group")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n#EXTGRP:Sports\nhttp://h/1.ts")
            << QStringList{"p_0|A|Sports|<none>|live|<none>"};
        QTest::newRow("EXTGRP does not replace group-title")
            << QByteArray(
                   "#EXTM3U\n#EXTINF:-1 group-title=\"News\",A\n#EXTGRP:Sports\nhttp://h/1.ts")
            << QStringList{"p_0|A|News|<none>|live|<none>"};
        // The group set by a later EXTINF replaces an earlier EXTGRP, and an EXTINF with no group
        // clears it, as the next row shows.
        QTest::newRow("EXTGRP before EXTINF is overwritten by its group")
            << QByteArray(
                   "#EXTM3U\n#EXTGRP:Sports\n#EXTINF:-1 group-title=\"News\",A\nhttp://h/1.ts")
            << QStringList{"p_0|A|News|<none>|live|<none>"};
        QTest::newRow("EXTINF without group drops an earlier EXTGRP")
            << QByteArray("#EXTM3U\n#EXTGRP:Sports\n#EXTINF:-1,A\nhttp://h/1.ts")
            << QStringList{"p_0|A|<none>|<none>|live|<none>"};
        QTest::newRow("name from the address")
            << QByteArray("#EXTM3U\n#EXTINF:-1\nhttp://h/live/stream.ts")
            << QStringList{"p_0|stream|<none>|<none>|live|<none>"};
        // An empty tvg-name does not fall back to the comma title; the name is taken from the
        // address instead.
        QTest::newRow("empty tvg-name takes the address, not the title")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-name=\"\",Title\nhttp://h/x/chan.ts")
            << QStringList{"p_0|chan|<none>|<none>|live|<none>"};
        // With no EXTINF the entry still gets a name from its address, and the ".mkv" address is
        // classed as a movie where ".ts" ones are live.
        QTest::newRow("address without EXTINF") << QByteArray("#EXTM3U\nhttp://h/a/b.mkv")
                                                << QStringList{"p_0|b|<none>|<none>|movie|<none>"};
        // Lines that are not accepted addresses, including the capitalised scheme and the
        // EXTVLCOPT line, leave the pending name, group and logo in place for the next real
        // address; the address after that starts fresh.
        QTest::newRow("non-address lines keep the pending values")
            << QByteArray(
                   "#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",A\n HTTP://x\n"
                   "HTTP://h/a.ts\n#EXTVLCOPT:x\nhttp://h/a.ts\nhttp://h/b.ts")
            << QStringList{"p_0|A|G|L|live|<none>", "p_1|b|<none>|<none>|live|<none>"};
        QTest::newRow("empty logo is none")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-logo=\"\",A\nhttp://h/a.ts")
            << QStringList{"p_0|A|<none>|<none>|live|<none>"};
        // The three episodes collapse into one series row sent after the entries and take no
        // numbered id, so "Live One" is p_0; the group and logo come from the second episode, the
        // first that has a non-empty logo.
        QTest::newRow("episodes become one series row after the entries")
            << QByteArray(
                   "#EXTM3U\n#EXTINF:-1 tvg-logo=\"\",Dark S01E01\nhttp://h/1.mkv\n"
                   "#EXTINF:-1 tvg-logo=\"L2\" group-title=\"G\",Dark S01E02\nhttp://h/2.mkv\n"
                   "#EXTINF:-1,Live One\nhttp://h/live/3.ts\n"
                   "#EXTINF:-1 tvg-logo=\"L3\" group-title=\"H\",Dark S01E03\nhttp://h/3.mkv\n")
            << QStringList{"p_0|Live One|<none>|<none>|live|<none>",
                           "p_series_" + seriesTitleHash("Dark") + "|Dark|G|L2|series|Dark"};
    }
    void parse() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        // Chunks of 1 and 3 bytes split lines and multi-byte sequences in many places, while 4096
        // delivers the whole body at once.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(4096)})
            QCOMPARE(parseBody(body, chunk).records, expected);
    }

    // Without a header nothing is emitted, and parseBody does not ask for series rows.
    void plainAddressListHasNoHeader() {
        const auto parsed = parseBody("http://h/a.ts\nhttp://h/b.ts\n");
        QVERIFY(!parsed.headerSeen);
        QVERIFY(parsed.records.isEmpty());
    }

    void batchesOf500ThenSeriesChunksOf200() {
        QByteArray body = "#EXTM3U\n";
        // The loop runs 0 to 1000 inclusive, making 1001 live entries that arrive as batches of
        // 500, 500 and 1.
        for (int i = 0; i <= 1000; ++i)
            body += "#EXTINF:-1,Live " + QByteArray::number(i) + "\nhttp://h/" +
                    QByteArray::number(i) + ".ts\n";
        // The 450 distinct titles each give one series row, sent in chunks of 200, 200 and 50
        // after all live batches.
        for (int i = 0; i < 450; ++i)
            body += "#EXTINF:-1,Show " + QByteArray::number(i) + " S01E01\nhttp://h/s.mkv\n";
        const auto parsed = parseBody(body);
        QCOMPARE(parsed.batchSizes, (QList<qsizetype>{500, 500, 1, 200, 200, 50}));
        QVERIFY(parsed.records.first().startsWith("p_0|Live 0|"));
        QVERIFY(parsed.records.at(1000).startsWith("p_1000|Live 1000|"));
        // Index 1001 is the first series row, named "Show 0" once the episode marker is removed
        // from the title.
        QVERIFY(parsed.records.at(1001).startsWith("p_series_" + seriesTitleHash("Show 0") +
                                                   "|Show 0|"));
    }

    void seriesHashIsFnv1a64InDecimal() {
        // Both digit strings are pinned exactly, so any change to the hash or to its decimal
        // output changes stored series ids.
        QCOMPARE(seriesTitleHash(QString()), QStringLiteral("14695981039346656037"));
        QCOMPARE(seriesTitleHash(QStringLiteral("a")), QStringLiteral("12638187200555641996"));
        QCOMPARE(seriesTitleHash(QStringLiteral("é")), seriesTitleHash(QStringLiteral("é")));
        // The non-ASCII character must hash differently from its ASCII look-alike.
        QVERIFY(seriesTitleHash(QStringLiteral("é")) != seriesTitleHash(QStringLiteral("e")));
    }

    void jsonLineMatchesTheMapForm_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "News";
        QTest::newRow("quotes and backslash") << "a\"b\\c/d";
        // Covers NUL, the short escapes, other control characters and DEL, nine UTF-16 units in
        // all.
        QTest::newRow("control characters") << QString::fromUtf16(u"\0\x01\b\f\n\r\t\x1f\x7f", 9);
        QTest::newRow("non-ASCII") << "été € 😀 \uFFFD \u2028";
    }
    void jsonLineMatchesTheMapForm() {
        QFETCH(QString, text);
        // Every field is filled here, with episode 0 checking a zero value against the map form.
        ChannelItem item;
        item.id = "p_1";
        item.playlistId = "p";
        item.name = text;
        item.streamUrl = "http://h/" + text;
        item.groupName = text;
        item.category = ContentCategory::series;
        item.seriesTitle = text;
        item.season = 3;
        item.episode = 0;
        QByteArray line;
        appendChannelJsonLine(line, item);
        // The streamed line must equal the map form's JSON byte for byte, plus exactly one
        // trailing newline.
        QCOMPARE(line, toJsonLine(item.toJson()) + '\n');
        // The second item mixes an absent optional field with an empty-string field, so both must
        // be written the same way as the map form writes them.
        item = ChannelItem{"i", "p", text, std::nullopt, "", ContentCategory::movie};
        line.clear();
        appendChannelJsonLine(line, item);
        QCOMPARE(line, toJsonLine(item.toJson()) + '\n');
    }
};

// Expands to the test entry point that runs this class's slots.
STELLACAST_TEST_MAIN(TestM3uLineRules)
#include "test_m3u_line_rules.moc"
