/*
 * Tests the playlist entry classifier (classify, classifier::looksNonStop and stripAccents)
 * against a hand-made table and against a second, regex-based version of the same rules in
 * namespace reference. The table fixes the rule order: live or movie path, then season and episode
 * markers, then series path, then non-stop words in the group and then the name, then group words,
 * then URL extension. Random entries built from edge-case pieces, with fixed seeds so failures
 * repeat, are run through both versions. Any disagreement fails and prints the inputs through
 * describe.
 */
#include <QRandomGenerator>
#include <QRegularExpression>

#include "data/services/playlist_parser/entry_classifier.h"
#include "test_main.h"

using namespace stellacast;

// Registering ChannelInfo as a metatype lets it serve as a QTest column type read back with
// QFETCH.
Q_DECLARE_METATYPE(ChannelInfo)

namespace {

// A second, independent reading of the classification rules: the rule texts run on PCRE2
// (QRegularExpression), rewritten only where the engines differ. PCRE2 without UCP already has
// ASCII \d, \w and \b; ECMAScript's \s and the ASCII-only case folding are spelled out.
namespace reference {

const QString S = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}]");
// Used in lookarounds in place of \b, so any non-ASCII letter counts as a word boundary.
const QString W = QStringLiteral("[A-Za-z0-9_]");

// Each letter becomes a class of its lower and upper form, so only those two forms match. For
// example, "ep" becomes "[eE][pP]".
QString caseless(const QString& word) {
    QString out;
    for (const QChar c : word)
        out += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
    return out;
}

// Q_ASSERT only checks in debug builds. A bad pattern in a release build would simply never match.
QRegularExpression re(const QString& pattern) {
    QRegularExpression e(pattern);
    Q_ASSERT(e.isValid());
    return e;
}

// There is no guard after the episode digits. "S01E0005" matches "S01E000" and gives episode 0,
// while "S123E4" fails because the season allows at most two digits before E.
const QRegularExpression reSE = re("[Ss]([0-9]{1,2})" + S + "*[Ee]([0-9]{1,3})");
// The lookbehind refuses a digit or a dot before the season, and the lookahead refuses a digit
// after the episode. So neither "1920x1080" nor "v.2x07" counts as a marker.
const QRegularExpression reSEx =
    re("(?<![0-9.])([0-9]{1,2})" + S + "*[xX]" + S + "*([0-9]{1,3})(?![0-9])");
// These word patterns have no word boundary. The "ep" alternative also matches inside "Step 2",
// which gives title "St" and episode 2.
const QRegularExpression reSeason = re("(?:" + caseless("season") + "|" + caseless("saison") + "|" +
                                       caseless("temporada") + ")" + S + "*([0-9]{1,2})");
const QRegularExpression reEpisode = re("(?:" + caseless("episode") + "|" + caseless("episodio") +
                                        "|" + caseless("ep") + "\\.?)" + S + "*([0-9]{1,3})");
// The 24/7 forms may appear anywhere. "non stop", "non-stop", "nonstop", "loop" and "repeat" must
// stand as whole ASCII words, so "Loops" does not match.
const QRegularExpression reNonStop =
    re("24" + S + "*/?" + S + "*7|24-7|(?<!" + W + ")" + caseless("non") + "(?:" + S + "|-)?" +
       caseless("stop") + "(?!" + W + ")|(?<!" + W + ")" + caseless("loop") + "(?!" + W + ")|(?<!" +
       W + ")" + caseless("repeat") + "(?!" + W + ")");
// Removes a trailing run of white space, hyphens, en dashes, underscores and bars, anchored at the
// very end of the string.
const QRegularExpression reTail = re("(?:" + S + "|[\\-\\x{2013}_|])+\\z");
const QRegularExpression reTrim = re("^" + S + "+|" + S + "+\\z");

QString trim(QString s) {
    return s.remove(reTrim);
}

// Only the listed lower-case letters are replaced. Callers lower-case first, so "À" becomes "à"
// and then "a", while ø or œ pass through unchanged.
QString fold(QString s) {
    const QString from = QStringLiteral("àáâãäåèéêëìíîïòóôõöùúûüýÿñç");
    const QString to = QStringLiteral("aaaaaaeeeeiiiiooooouuuuyync");
    for (int i = 0; i < from.size(); ++i) s.replace(from[i], to[i]);
    return s;
}

// If the digits do not parse, the result falls back to 1, the same default as an absent season or
// episode.
int number(const QString& digits) {
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 1;
}

// The URL is lower-cased and the group is lower-cased and then folded; the name keeps its case for
// the marker patterns. The cut is the start of the marker, and the title is the name before it
// after trimming, removing separator tails and trimming again. For example, with "Dark Road -–_|
// S01E05" the cut is 15, and the title becomes "Dark Road", season 1, episode 5.
ChannelInfo classify(const std::optional<QString>& group, const QString& url, const QString& name) {
    const QString g = fold(group.value_or(QString()).toLower());
    const QString u = url.toLower();
    if (u.contains("/live/")) return {ContentCategory::live};
    if (u.contains("/movie/")) return {ContentCategory::movie};
    const bool hint = u.contains("/series/");

    int season = 1, episode = 1;
    qsizetype cut = -1;
    if (const auto m = reSE.match(name); m.hasMatch()) {
        season = number(m.captured(1));
        episode = number(m.captured(2));
        cut = m.capturedStart();
    } else if (const auto m = reSEx.match(name); m.hasMatch()) {
        season = number(m.captured(1));
        episode = number(m.captured(2));
        cut = m.capturedStart();
    } else {
        // The season and episode words are searched independently. When both are found, the cut is
        // at the season word. So "Show Ep 3 Season 2" gives title "Show Ep 3", season 2, episode
        // 3.
        const auto s = reSeason.match(name);
        const auto e = reEpisode.match(name);
        if (s.hasMatch() || e.hasMatch()) {
            season = s.hasMatch() ? number(s.captured(1)) : 1;
            episode = e.hasMatch() ? number(e.captured(1)) : 1;
            cut = s.hasMatch() ? s.capturedStart() : e.capturedStart();
        }
    }
    if (cut >= 0) {
        QString title = trim(trim(name.left(cut)).remove(reTail));
        // When the marker starts the name, nothing is left before it, so the whole name is kept as
        // the title.
        if (title.isEmpty()) title = name;
        return {ContentCategory::series, title, season, episode};
    }
    // The series path counts only when no marker was found, and the entry then gets the whole name
    // with season 1, episode 1.
    if (hint) return {ContentCategory::series, name, 1, 1};
    // Non-stop words are checked before any movie or series word, so "24/7 Movies" is live. The
    // group is checked before the name.
    if (reNonStop.match(g).hasMatch()) return {ContentCategory::live};
    if (reNonStop.match(fold(name.toLower())).hasMatch()) return {ContentCategory::live};
    // These are substring tests, so "films" and "movies" match. Movie words come first, so "Movie
    // Series" is movie.
    for (const char* word : {"movie", "vod", "film"})
        if (g.contains(QLatin1String(word))) return {ContentCategory::movie};
    for (const char* word : {"series", "show", "serie", "dizi", "temporada"})
        if (g.contains(QLatin1String(word))) return {ContentCategory::series, name, 1, 1};
    for (const char* end : {".m3u8", ".ts"})
        if (u.endsWith(QLatin1String(end))) return {ContentCategory::live};
    for (const char* end : {".mp4", ".mkv", ".avi", ".mov"})
        if (u.endsWith(QLatin1String(end))) return {ContentCategory::movie};
    return {ContentCategory::live};
}

}  // namespace reference

QString describe(const ChannelInfo& info) {
    return QStringLiteral("%1 title=%2 s=%3 e=%4")
        .arg(enumName(info.category), info.seriesTitle.value_or(QStringLiteral("<none>")))
        .arg(info.season.value_or(-1))
        .arg(info.episode.value_or(-1));
}

// Pieces that sit on the edges of the rules: markers, look-alikes, every kind of white space,
// letters that only look like ASCII, tail characters, digits next to dots.
const QStringList kNamePieces = {
    "S",         "s",    "E",      "e",      "x",       "X",        "0",        "1",
    "2",         "4",    "7",      "9",      "01",      "12",       "123",      "1920x1080",
    " ",         " ",    "\u00A0", "\u2003", "\uFEFF",  "\u0085",   "\u2028",   "\t",
    ".",         "-",    "\u2013", "_",      "|",       "/",        "season",   "SAISON",
    "Temporada", "ep",   "Ep.",    "EP",     "episode", "Episodio", "episodes", "ſ",
    "\u212A",    "İ",    "non",    "NON",    "stop",    "Stop",     "loop",     "repeat",
    "24",        "24/7", "24-7",   "Show",   "The",     "é",        "À",        "ç",
    "😀",         "a",    "Z"};
// The pieces include an empty group, groups that are only separators, and look-alike letters.
// These test that an empty group differs from an absent one and that folding and lower-casing stay
// exact.
const QStringList kGroupPieces = {
    "",          "Movie", "MOVIES", "vod",      "Film",    "Séries", "SERIE", "Show",   "dizi",
    "TEMPORADA", "24/7",  "24 / 7", "Non-Stop", "nonstop", "Loop",   "loops", "Repeat", "News",
    "Sport",     "İ",     "É",      "ÿ",        "\u212A",  "|",      " ",     "-",      "x"};
// The pieces mix capitals in path and extension, a Kelvin sign inside ".mkv", and "livestream/",
// which must not count as "/live/".
const QStringList kUrlPieces = {"http://h.example/",
                                "live/",
                                "LIVE/",
                                "movie/",
                                "Movie/",
                                "series/",
                                "SERIES/",
                                "x/",
                                "a.ts",
                                "b.M3U8",
                                "c.mkv",
                                "d.MP4",
                                "e.avi",
                                "f.mov",
                                ".m\u212Av",
                                "g",
                                "?q=1",
                                "livestream/",
                                "İ"};

// bounded excludes its upper limit, so the piece count runs from 0 to maxPieces and empty strings
// are generated too.
QString randomText(QRandomGenerator& random, const QStringList& pieces, int maxPieces) {
    QString out;
    const int n = random.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i) out += pieces[random.bounded(int(pieces.size()))];
    return out;
}

}  // namespace

class TestEntryClassifier : public QObject {
    Q_OBJECT
private slots:
    // hasGroup is a separate column so that an absent group and an empty group can be told apart
    // in the table.
    void rules_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("hasGroup");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ChannelInfo>("expected");
        const auto live = ChannelInfo{ContentCategory::live};
        const auto movie = ChannelInfo{ContentCategory::movie};
        const auto series = [](QString title, int s, int e) {
            return ChannelInfo{ContentCategory::series, title, s, e};
        };
        const QString plain = "http://h/stream";
        QTest::newRow("live path beats a marker") << "" << false << "http://h/live/u/p/1.ts"
                                                  << "Show S01E05" << live;
        QTest::newRow("live path in capitals") << "" << false << "http://h/LIVE/1.mkv"
                                               << "A" << live;
        QTest::newRow("movie path") << "Series" << true << "http://h/movie/1"
                                    << "A" << movie;
        QTest::newRow("live path beats movie path") << "" << false << "http://h/movie/live/1"
                                                    << "A" << live;
        QTest::newRow("series path without marker") << "" << false << "http://h/series/1.mkv"
                                                    << "Dark Road" << series("Dark Road", 1, 1);
        QTest::newRow("SxxEyy with tail trimmed")
            << "" << false << plain << "Dark Road -–_| S01E05" << series("Dark Road", 1, 5);
        QTest::newRow("marker at the start keeps the whole name")
            << "" << false << plain << "S01E05 Dark Road" << series("S01E05 Dark Road", 1, 5);
        QTest::newRow("marker inside a word")
            << "" << false << plain << "Bus2e3" << series("Bu", 2, 3);
        QTest::newRow("white space between season and episode")
            << "" << false << plain << "A s1 \u00A0e22" << series("A", 1, 22);
        QTest::newRow("three season digits are no SxE marker")
            << "" << false << plain << "A S123E4" << live;
        QTest::newRow("episode keeps three digits")
            << "" << false << plain << "A S01E0005" << series("A", 1, 0);
        QTest::newRow("NxM marker")
            << "" << false << plain << "Dark Road 2x07" << series("Dark Road", 2, 7);
        QTest::newRow("picture size is no marker") << "" << false << "http://h/a.mkv"
                                                   << "Film 1920x1080" << movie;
        QTest::newRow("NxM after a dot is no marker") << "" << false << plain << "v.2x07" << live;
        QTest::newRow("season word without episode")
            << "" << false << plain << "Casa Temporada 3" << series("Casa", 3, 1);
        QTest::newRow("episode word only keeps the whole name")
            << "" << false << plain << "Ep. 12" << series("Ep. 12", 1, 12);
        QTest::newRow("ep inside a word counts")
            << "" << false << plain << "Step 2" << series("St", 1, 2);
        QTest::newRow("season word decides the cut")
            << "" << false << plain << "Show Ep 3 Season 2" << series("Show Ep 3", 2, 3);
        QTest::newRow("long s is no season letter") << "" << false << plain << "ſ01E05" << live;
        QTest::newRow("NEL is no white space") << "" << false << plain << "S01\u0085E05" << live;
        QTest::newRow("non-stop beats movie") << "24/7 Movies" << true << plain << "A" << live;
        QTest::newRow("films") << "Films" << true << plain << "A" << movie;
        QTest::newRow("accented series group")
            << "Séries" << true << plain << "A" << series("A", 1, 1);
        QTest::newRow("movie beats series") << "Movie Series" << true << plain << "A" << movie;
        QTest::newRow("dotted capital I is no movie") << "MOV\u0130E" << true << "http://h/a.ts"
                                                      << "A" << live;
        QTest::newRow("non-stop name beats the group")
            << "Movies" << true << plain << "Friends Non Stop" << live;
        QTest::newRow("loops is no loop") << "Loops VOD" << true << plain << "A" << movie;
        QTest::newRow("group beats extension") << "VOD" << true << "http://h/a.ts"
                                               << "A" << movie;
        QTest::newRow("mkv") << "" << false << "http://h/a.MKV"
                             << "A" << movie;
        QTest::newRow("kelvin sign lower-cases to k") << "" << false << "http://h/a.M\u212AV"
                                                      << "A" << movie;
        QTest::newRow("m3u8") << "" << false << "http://h/a.m3u8"
                              << "A" << live;
        QTest::newRow("unknown extension") << "" << false << "http://h/a.flv"
                                           << "A" << live;
    }

    // The classifier under test takes a view of the group, which stays valid because group
    // outlives the call. The reference version takes an owning QString.
    void rules() {
        QFETCH(QString, group);
        QFETCH(bool, hasGroup);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(ChannelInfo, expected);
        const auto g = hasGroup ? std::optional<QStringView>(group) : std::nullopt;
        QCOMPARE(describe(classify(g, url, name)), describe(expected));
        // The reference reading must agree on the hand-made table too, or it proves nothing.
        const auto rg = hasGroup ? std::optional<QString>(group) : std::nullopt;
        QCOMPARE(describe(reference::classify(rg, url, name)), describe(expected));
    }

    // Both versions see the same entries: names of up to seven pieces, a group present three times
    // in four, and URLs of up to four pieces. The first mismatch fails with all three inputs
    // shown.
    void agreesWithRegexReadingOnGeneratedEntries() {
        QRandomGenerator random(20240611);
        int series = 0;
        for (int i = 0; i < 150000; ++i) {
            const QString name = randomText(random, kNamePieces, 7);
            const bool hasGroup = random.bounded(4) != 0;
            const QString group = randomText(random, kGroupPieces, 3);
            const QString url = randomText(random, kUrlPieces, 4);
            const auto expected = reference::classify(
                hasGroup ? std::optional<QString>(group) : std::nullopt, url, name);
            const auto actual =
                classify(hasGroup ? std::optional<QStringView>(group) : std::nullopt, url, name);
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("group=%1 url=%2 name=%3: %4 instead of %5")
                                     .arg(group, url, name, describe(actual), describe(expected))));
            series += actual.category == ContentCategory::series;
        }
        // The generator must exercise every branch, not only the fall-through.
        QVERIFY(series > 15000);
    }

    // The non-stop matcher is compared with the pattern on raw text that is not lower-cased, so
    // its case handling and boundary handling are checked directly.
    void nonStopMatchesLikeTheRegexOnGeneratedText() {
        QRandomGenerator random(7);
        for (int i = 0; i < 40000; ++i) {
            const QString text = randomText(random, kNamePieces, 6);
            QCOMPARE(classifier::looksNonStop(text), reference::reNonStop.match(text).hasMatch());
        }
    }

    // Only the listed lower-case letters are folded. Capitals such as À and É, and letters such as
    // ø and œ, stay unchanged.
    void foldsOnlyTheListedLetters() {
        QCOMPARE(stripAccents(QStringLiteral("àáâãäåèéêëìíîïòóôõöùúûüýÿñç")),
                 QStringLiteral("aaaaaaeeeeiiiiooooouuuuyync"));
        QCOMPARE(stripAccents(QStringLiteral("ÀÉøœ")), QStringLiteral("ÀÉøœ"));
    }
};

STELLACAST_TEST_MAIN(TestEntryClassifier)
#include "test_entry_classifier.moc"
