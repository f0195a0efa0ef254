/*
 * Sorts a playlist entry into live, movie or series using its address, name and group. Each
 * hand-written scanner here mirrors the regex written in its comment. classify checks in this
 * order: an address path hint for live or movie, a season or episode marker in the name, a series
 * path hint, non-stop words in the group and then the name, group keywords, and finally the file
 * extension, with live as the default. Each marker finder reports where the title ends, so
 * seriesTitle can cut the name at that point. Keyword tests run on text that has been lower-cased
 * and had its accents stripped.
 */
#include "data/services/playlist_parser/entry_classifier.h"

#include "data/services/playlist_parser/text_scan.h"

namespace stellacast {

using namespace text;

namespace classifier {
namespace {

// [Ss](\d{1,2})\s*[Ee](\d{1,3}), letter case as written, first match from the left.
std::optional<Marker> findSE(QStringView n) {
    for (qsizetype i = 0; i + 1 < n.size(); ++i) {
        const char16_t c = n[i].unicode();
        if (c != u'S' && c != u's') continue;
        const qsizetype seasonDigits = digitRun(n, i + 1);
        // A third digit can never be followed by the E, whichever digit count is tried.
        if (seasonDigits == 0 || seasonDigits > 2) continue;
        qsizetype at = skipSpaces(n, i + 1 + seasonDigits);
        if (at >= n.size() || (n[at] != u'E' && n[at] != u'e')) continue;
        ++at;
        // The episode run is capped at three digits but may be longer, because the pattern has no
        // lookahead. So "S01E1234" gives episode 123.
        const qsizetype episodeDigits = std::min<qsizetype>(digitRun(n, at), 3);
        if (episodeDigits == 0) continue;
        // The marker starts at the S, so "Show S02E05" gives start 5, season 2 and episode 5.
        return Marker{i, digitsValue(n.sliced(i + 1, seasonDigits)),
                      digitsValue(n.sliced(at, episodeDigits))};
    }
    return std::nullopt;
}

// (?<![\d.])(\d{1,2})\s*[xX]\s*(\d{1,3})(?!\d): whole digit runs of 1-2 and 1-3 digits, so a
// picture size such as 1920x1080 is no marker.
std::optional<Marker> findSEx(QStringView n) {
    for (qsizetype i = 0; i < n.size(); ++i) {
        if (!isDigit(n[i].unicode())) continue;
        // This stands in for the lookbehind. A digit that follows another digit or a dot cannot
        // start a marker, so "1.5x2" gives no marker at the 5.
        if (i > 0 && (isDigit(n[i - 1].unicode()) || n[i - 1] == u'.')) continue;
        const qsizetype seasonDigits = digitRun(n, i);
        if (seasonDigits > 2) continue;
        qsizetype at = skipSpaces(n, i + seasonDigits);
        if (at >= n.size() || (n[at] != u'x' && n[at] != u'X')) continue;
        at = skipSpaces(n, at + 1);
        const qsizetype episodeDigits = digitRun(n, at);
        // Worked example: in "1920x1080" the run at index 0 has four digits, and each later digit
        // follows a digit, so nothing matches. "2x07" gives season 2 and episode 7.
        if (episodeDigits == 0 || episodeDigits > 3) continue;
        return Marker{i, digitsValue(n.sliced(i, seasonDigits)),
                      digitsValue(n.sliced(at, episodeDigits))};
    }
    return std::nullopt;
}

struct WordNumber {
    qsizetype start;
    int value;
};

// One of the words (ASCII case ignored), optional white space, then 1..maxDigits digits.
std::optional<int> numberAfter(QStringView n, qsizetype at, qsizetype maxDigits) {
    at = skipSpaces(n, at);
    // The run is cut to maxDigits, not rejected, so "season 123" reads as season 12.
    const qsizetype digits = std::min(digitRun(n, at), maxDigits);
    if (digits == 0) return std::nullopt;
    return digitsValue(n.sliced(at, digits));
}

// (?:season|saison|temporada)\s*(\d{1,2}), letter case ignored.
std::optional<WordNumber> findSeasonWord(QStringView n) {
    for (qsizetype i = 0; i < n.size(); ++i) {
        // The earliest position that carries a word followed by digits wins, whichever word it is.
        for (const std::u16string_view word : {u"season", u"saison", u"temporada"}) {
            if (!wordAt(n, i, word)) continue;
            if (const auto value = numberAfter(n, i + qsizetype(word.size()), 2))
                return WordNumber{i, *value};
        }
    }
    return std::nullopt;
}

// (?:episode|episodio|ep\.?)\s*(\d{1,3}), letter case ignored.
std::optional<WordNumber> findEpisodeWord(QStringView n) {
    for (qsizetype i = 0; i < n.size(); ++i) {
        for (const std::u16string_view word : {u"episode", u"episodio", u"ep."}) {
            if (!wordAt(n, i, word)) continue;
            if (const auto value = numberAfter(n, i + qsizetype(word.size()), 3))
                return WordNumber{i, *value};
        }
        // A bare "ep" is tried after "ep.", and no word boundary is needed before it, so "Ep 4"
        // also counts as episode 4.
        if (wordAt(n, i, u"ep")) {
            if (const auto value = numberAfter(n, i + 2, 3)) return WordNumber{i, *value};
        }
    }
    return std::nullopt;
}

bool isTitleTail(char16_t c) {
    return isSpace(c) || c == u'-' || c == u'\u2013' || c == u'_' || c == u'|';
}

bool boundaryBefore(QStringView s, qsizetype at) {
    return at == 0 || !isWordChar(s[at - 1].unicode());
}

bool boundaryAfter(QStringView s, qsizetype at) {
    return at >= s.size() || !isWordChar(s[at].unicode());
}

bool wordWithBoundaries(QStringView s, qsizetype at, std::u16string_view word) {
    return boundaryBefore(s, at) && wordAt(s, at, word) &&
           boundaryAfter(s, at + qsizetype(word.size()));
}

bool containsAny(QStringView s, std::initializer_list<std::u16string_view> words) {
    for (const auto word : words)
        if (s.contains(QStringView(word.data(), qsizetype(word.size())))) return true;
    return false;
}

}  // namespace

// The SxxExx form wins over NxM, and both win over the words. When the words are used, a missing
// season or episode defaults to 1, and the title is cut at the season word when there is one. So
// "Show Temporada 2" gives start 5, season 2, episode 1.
std::optional<Marker> findSeasonEpisodeMarker(QStringView name) {
    if (auto m = findSE(name)) return m;
    if (auto m = findSEx(name)) return m;
    const auto season = findSeasonWord(name);
    const auto episode = findEpisodeWord(name);
    if (!season && !episode) return std::nullopt;
    return Marker{season ? season->start : episode->start, season ? season->value : 1,
                  episode ? episode->value : 1};
}

// 24\s*/?\s*7|24-7|\bnon[\s-]?stop\b|\bloop\b|\brepeat\b, letter case ignored.
bool looksNonStop(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = asciiLower(s[i].unicode());
        // Matches "24", optional spaces, an optional slash, optional spaces, then "7"; or "24-7".
        // So "24 / 7" counts. No word boundary is needed.
        if (c == u'2' && i + 1 < s.size() && s[i + 1] == u'4') {
            qsizetype at = skipSpaces(s, i + 2);
            if (at < s.size() && s[at] == u'/') at = skipSpaces(s, at + 1);
            if (at < s.size() && s[at] == u'7') return true;
            if (wordAt(s, i + 2, u"-7")) return true;
        } else if (c == u'n') {
            // "non" must start a word. It may then be followed by one space or hyphen and "stop",
            // or by "stop" directly, and "stop" must end a word. That covers "non-stop", "non
            // stop" and "nonstop".
            if (!boundaryBefore(s, i) || !wordAt(s, i, u"non")) continue;
            const qsizetype after = i + 3;
            if (after < s.size() && (isSpace(s[after].unicode()) || s[after] == u'-') &&
                wordAt(s, after + 1, u"stop") && boundaryAfter(s, after + 5))
                return true;
            if (wordAt(s, after, u"stop") && boundaryAfter(s, after + 4)) return true;
        } else if (c == u'l') {
            if (wordWithBoundaries(s, i, u"loop")) return true;
        } else if (c == u'r') {
            if (wordWithBoundaries(s, i, u"repeat")) return true;
        }
    }
    return false;
}

// Worked example: for "Show - S01E02" cut at 7, the title trims to "Show -". Trailing separators
// and spaces are then dropped, giving "Show". A name that starts with its marker leaves nothing,
// so the whole name is returned.
QString seriesTitle(QStringView name, qsizetype cut) {
    QStringView title = trimmed(name.first(cut));
    qsizetype end = title.size();
    while (end > 0 && isTitleTail(title[end - 1].unicode())) --end;
    title = trimmed(title.first(end));
    return title.isEmpty() ? name.toString() : title.toString();
}

}  // namespace classifier

// All the characters in the from table are at or above U+00E0, so anything lower is skipped
// without a lookup. A match is replaced by the letter at the same index in the to table.
QString stripAccents(QString s) {
    static constexpr std::u16string_view from = u"àáâãäåèéêëìíîïòóôõöùúûüýÿñç";
    static constexpr std::u16string_view to = u"aaaaaaeeeeiiiiooooouuuuyync";
    static_assert(from.size() == 27 && to.size() == 27);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0xE0) continue;
        const auto at = from.find(c);
        if (at != std::u16string_view::npos) s[i] = QChar(to[at]);
    }
    return s;
}

namespace {

enum class AddressHint { none, live, movie, series };

// Which of "/live/", "/movie/", "/series/" the lower-cased address contains, in that order of
// precedence, in one pass; ASCII letters compare case-blind, which is lower-casing for ASCII.
AddressHint addressHint(QStringView u) {
    bool movie = false;
    bool series = false;
    const char16_t* s = reinterpret_cast<const char16_t*>(u.utf16());
    const qsizetype n = u.size();
    for (qsizetype at = 0; at < n; ++at) {
        if (s[at] != u'/' || at + 1 >= n) continue;
        switch (asciiLower(s[at + 1])) {
            case u'l':
                if (wordAt(u, at + 1, u"live/")) return AddressHint::live;
                break;
            case u'm':
                movie = movie || wordAt(u, at + 1, u"movie/");
                break;
            case u's':
                series = series || wordAt(u, at + 1, u"series/");
                break;
            default:
                break;
        }
    }
    if (movie) return AddressHint::movie;
    return series ? AddressHint::series : AddressHint::none;
}

bool endsWithAnyIgnoringCase(QStringView s, std::initializer_list<std::u16string_view> suffixes) {
    for (const auto suffix : suffixes)
        if (wordAt(s, s.size() - qsizetype(suffix.size()), suffix)) return true;
    return false;
}

}  // namespace

ChannelInfo classify(std::optional<QStringView> group, QStringView url, QStringView name) {
    using namespace classifier;
    // Only ASCII letters compare case-blind here; other addresses are lower-cased in full first,
    // since a few non-ASCII letters lower-case into ASCII (KELVIN SIGN into k).
    QString lowered;
    // lowered owns the lower-cased copy, so the view u stays valid for the rest of the call.
    const QStringView u = isAscii(url) ? url : QStringView(lowered = lowerCased(url));
    const AddressHint hint = addressHint(u);
    // The address decides before the name does, so a "/movie/" address with "S01E01" in its name
    // is still a movie.
    if (hint == AddressHint::live) return {ContentCategory::live};
    if (hint == AddressHint::movie) return {ContentCategory::movie};

    if (const auto marker = findSeasonEpisodeMarker(name))
        return {ContentCategory::series, seriesTitle(name, marker->start), marker->season,
                marker->episode};
    // A series address whose name has no marker keeps the whole name as its title, with season 1
    // and episode 1.
    if (hint == AddressHint::series) return {ContentCategory::series, name.toString(), 1, 1};

    // A missing group becomes empty text, which matches no keyword.
    const QString g = stripAccents(lowerCased(group.value_or(QStringView())));
    if (looksNonStop(g)) return {ContentCategory::live};
    if (looksNonStop(stripAccents(lowerCased(name)))) return {ContentCategory::live};
    // These are substring tests with no word boundaries, and movie words are tried first. So a
    // group "movie series" is a movie, and "films" matches "film".
    if (containsAny(g, {u"movie", u"vod", u"film"})) return {ContentCategory::movie};
    if (containsAny(g, {u"series", u"show", u"serie", u"dizi", u"temporada"}))
        return {ContentCategory::series, name.toString(), 1, 1};
    // An address with none of the path hints falls back to its extension.
    if (endsWithAnyIgnoringCase(u, {u".m3u8", u".ts"})) return {ContentCategory::live};
    if (endsWithAnyIgnoringCase(u, {u".mp4", u".mkv", u".avi", u".mov"}))
        return {ContentCategory::movie};
    // An entry that nothing identifies is treated as live.
    return {ContentCategory::live};
}

}  // namespace stellacast
