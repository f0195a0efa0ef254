// Channel store benchmark: bulk writes of a large generated playlist through
// insertChannelsChunk, next to a plain sqlite3 loop running the same statements on the same
// schema in a second file, then the browse reads on the filled store.
//
// Usage: bench_channel_store [rows=500000] [chunk=2000] [keep-folder]
// Runs in a private temporary folder (or, when given, in keep-folder, used as XDG_DATA_HOME and
// left in place for inspection); prints figures and conditions, never fails a build.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/utils/app_identity.h"
#include "data/services/database/database_schema.h"
#include "data/services/local_database_service.h"
#include "bench_support.h"

using namespace stellacast;

namespace {

// ---------------------------------------------------------------------------------------------
// A deterministic playlist shaped like a large Xtream-style M3U: 15 % live channels, 35 %
// movies, 50 % series episodes, each section ordered by group, long stream and logo
// addresses, about 8 % non-ASCII names.

const char* const kHost = "http://line.example-iptv.net:8080";
// Put into the path of every stream address by streamUrl, after the kind and before the stream
// number.
const char* const kUser = "jd7Kq2xPz9";
const char* const kPass = "Wm4tR8vYc3";
// Crossed with kLiveKinds in the constructor: 20 countries times 10 kinds give 200 live groups
// named "<country> | <kind>".
const std::vector<QString> kCountries = {"UK",    "US", "CA", "FR", "DE", "ES", "IT",
                                         "NL",    "PT", "PL", "TR", "AR", "RU", "IN",
                                         "EX-YU", "GR", "SE", "NO", "DK", "BE"};
const std::vector<QString> kLiveKinds = {"Sports",    "News",          "Entertainment", "Movies",
                                         "Kids",      "Documentaries", "Music",         "Local",
                                         "Religious", "PPV Events"};
const std::vector<QString> kBrands = {
    "Sky",    "BT",        "Star",       "Canal+",  "Premier", "Fox",  "Euro", "Nova",
    "Sport",  "Cine",      "Max",        "Prime",   "Rai",     "TVE",  "Tele", "Arena",
    "Planet", "Discovery", "History",    "Nat Geo", "Cartoon", "Nick", "MTV",  "Eleven",
    "DAZN",   "beIN",      "SuperSport", "Viaplay", "TNT",     "HBO"};
// Appended after the brand and kind of a live name; the empty first entry lets some names end with
// the kind.
const std::vector<QString> kSuffix = {
    "",     " 1",  " 2",     " 3",      " 4",        " HD",     " FHD",    " 4K",
    " UHD", " +1", " Extra", " Action", " Premiere", " Family", " Comedy", " Arena"};
// Appended last to every live name, so a suffix and a quality can stack, as in "Sky Sports HD
// FHD".
const std::vector<QString> kQuality = {"", " HD", " FHD", " HEVC", " SD"};
// Used for about 8 % of live names in place of the brand, kind and suffix.
const std::vector<QString> kNonAsciiChannels = {
    u8"الجزيرة",     u8"العربية", u8"MBC مصر",   u8"روتانا سينما",       u8"Первый канал",
    u8"Россия 1",    u8"НТВ",     u8"Téléfoot",  u8"France Télévisions", u8"Canal+ Décalé",
    u8"La 1 España", u8"ΕΡΤ1",    u8"Show Türk", u8"TVP Łódź",           u8"ČT Sport",
    u8"Zürich TV"};
// Crossed with kVodPrefix (9 prefixes) for 144 movie groups and with kSeriesPrefix (8 prefixes)
// for 128 series groups.
const std::vector<QString> kGenres = {
    "Action",      "Comedy", "Drama", "Horror", "Thriller", "Sci-Fi",  "Animation", "Romance",
    "Documentary", "Family", "Crime", "War",    "Western",  "Fantasy", "Adventure", "Mystery"};
const std::vector<QString> kVodPrefix = {"VOD",     "VOD EN", "VOD FR", "VOD DE", "VOD AR",
                                         "NETFLIX", "4K",     "VOD ES", "VOD TR"};
const std::vector<QString> kSeriesPrefix = {"SERIES",     "SERIES EN",  "NETFLIX SERIES",
                                            "HBO SERIES", "SERIES FR",  "SERIES AR",
                                            "SERIES TR",  "KIDS SERIES"};
// kAdj and kNoun feed title(), which mixes them into the movie and show names.
const std::vector<QString> kAdj = {"Dark",     "Silent", "Last",   "Lost",    "Broken",  "Hidden",
                                   "Red",      "Cold",   "Wild",   "Final",   "Golden",  "Black",
                                   "Eternal",  "Savage", "Secret", "Burning", "Crimson", "Frozen",
                                   "Midnight", "Iron",   "Shadow", "Deadly",  "Little",  "Great"};
const std::vector<QString> kNoun = {
    "Road",     "Kingdom", "Empire",  "Witness", "Harbor",  "City",   "River",  "Protocol",
    "Storm",    "Legacy",  "Mission", "Affair",  "Code",    "Island", "Hunter", "Garden",
    "Frontier", "Night",   "Signal",  "Heist",   "Promise", "Valley", "Tide",   "Crown"};
const std::vector<QString> kPlace = {"Paris",  "Berlin", "Tokyo",  "Chicago", "Cairo",
                                     "Moscow", "Lisbon", "Havana", "Dublin",  "Mumbai"};
// Used for about 8 % of titles, half of them followed by a noun.
const std::vector<QString> kNonAsciiTitles = {u8"Amélie",
                                              u8"Les Misérables",
                                              u8"El Niño",
                                              u8"La Casa de Papel",
                                              u8"Élite",
                                              u8"Dirilis: Ertuğrul",
                                              u8"Москва слезам не верит",
                                              u8"Брат",
                                              u8"باب الحارة",
                                              u8"الهيبة",
                                              u8"Das Boot: Jäger",
                                              u8"Łowcy",
                                              u8"Ørnen",
                                              u8"Ζορμπάς",
                                              u8"Crème Brûlée"};

// Hands out one ChannelItem per next() call: first every live block in its shuffled group order,
// then every movie block, then series episodes show by show for as long as the caller keeps
// asking. All randomness comes from one seeded engine, so a seed and a total always give the same
// sequence.
class PlaylistGenerator {
public:
    // Integer shares: 500000 rows give 75000 live and 175000 movies, and the remaining 250000 are
    // series episodes.
    PlaylistGenerator(int total, quint64 seed) : m_rng(seed) {
        const int live = total * 15 / 100;
        const int movie = total * 35 / 100;
        QStringList liveGroups;
        for (const auto& c : kCountries)
            for (const auto& k : kLiveKinds) liveGroups << c + " | " + k;
        QStringList movieGroups;
        for (const auto& p : kVodPrefix)
            for (const auto& g : kGenres) movieGroups << p + " | " + g;
        m_seriesGroups.clear();
        for (const auto& p : kSeriesPrefix)
            for (const auto& g : kGenres) m_seriesGroups << p + " | " + g;
        // The position after shuffling becomes groupOrder, so the playlist's group order differs
        // from the alphabetical one.
        std::shuffle(liveGroups.begin(), liveGroups.end(), m_rng);
        std::shuffle(movieGroups.begin(), movieGroups.end(), m_rng);
        // Live blocks must be appended before movie blocks, because next() walks m_blocks front to
        // back.
        allocate(live, liveGroups, ContentCategory::live);
        allocate(movie, movieGroups, ContentCategory::movie);
        m_seriesLeft = total - live - movie;
    }

    ChannelItem next() {
        ChannelItem item;
        item.playlistId = QStringLiteral("pl");
        // Ids run "pl_0", "pl_1", ... in the order the items are handed out.
        item.id = QStringLiteral("pl_") + QString::number(m_counter++);
        // Incremented before the fill functions run, since streamUrl and fillLive read it; the
        // first item gets 100001.
        ++m_streamId;
        // Once every block is used up, each further call makes an episode.
        if (m_block < m_blocks.size()) {
            Block& block = m_blocks[m_block];
            item.category = block.category;
            item.groupName = block.group;
            item.groupOrder = block.order;
            if (block.category == ContentCategory::live)
                fillLive(item, block.group);
            else
                fillMovie(item, block.group);
            // Moves past the finished block and past any later block that was given no rows at
            // all.
            if (--block.left == 0) ++m_block;
            while (m_block < m_blocks.size() && m_blocks[m_block].left == 0) ++m_block;
        } else {
            fillEpisode(item);
        }
        return item;
    }

private:
    // A run of consecutive items in one group; order is the group's index in the shuffled list and
    // left counts the items still to hand out.
    struct Block {
        QString group;
        int order;
        ContentCategory category;
        int left;
    };

    // Builds a new distribution on each call over the shared engine; the result lies in [a, b).
    double uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(m_rng);
    }
    // Both ends are included: between(0, 6) can return 6.
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& list) {
        return list[size_t(between(0, int(list.size()) - 1))];
    }

    // Splits total over the groups by random weights from 0.2 to 3.0, truncating each share. The
    // truncated remainder goes to the first group, so the counts always add up to total. For
    // example, 10 rows over three equal weights give 3, 3 and 3, and the first group then gets 4.
    void allocate(int total, const QStringList& groups, ContentCategory category) {
        std::vector<double> weights;
        double sum = 0;
        for (qsizetype i = 0; i < groups.size(); ++i)
            sum += weights.emplace_back(uniform(0.2, 3.0));
        std::vector<int> counts;
        int assigned = 0;
        for (double w : weights) assigned += counts.emplace_back(int(total * w / sum));
        counts[0] += total - assigned;
        for (qsizetype i = 0; i < groups.size(); ++i)
            m_blocks.push_back({groups[i], int(i), category, counts[size_t(i)]});
        while (m_block < m_blocks.size() && m_blocks[m_block].left == 0) ++m_block;
    }

    // Live logos are 10 zero-padded hex digits from the low 40 bits of a draw. Other logos are a
    // 27-character image path 75 % of the time, an address on kHost 17 % of the time, and absent
    // (empty) 8 % of the time.
    QString randomLogo(bool live) {
        if (live)
            return QStringLiteral("http://logos.example-cdn.net/picons/%1.png")
                .arg(m_rng() & 0xffffffffffULL, 10, 16, QChar('0'));
        const double r = uniform(0, 1);
        if (r < 0.75) {
            static const char alphabet[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            QString slug;
            // The alphabet has 62 characters, so indexes 0 to 61 reach all of them.
            for (int i = 0; i < 27; ++i) slug += QLatin1Char(alphabet[between(0, 61)]);
            return QStringLiteral("https://image.tmdb.org/t/p/w600_and_h900_bestv2/") + slug +
                   QStringLiteral(".jpg");
        }
        if (r < 0.92)
            return QStringLiteral("%1/images/%2%3.png")
                .arg(QLatin1String(kHost))
                .arg(m_rng(), 16, 16, QChar('0'))
                .arg(m_rng(), 16, 16, QChar('0'));
        return {};
    }

    // Gives "<host>/<kind>/<user>/<pass>/<stream number>.<ext>". It reads m_streamId, so it must
    // be called after next() has advanced it.
    QString streamUrl(const char* kind, const QString& ext) const {
        return QStringLiteral("%1/%2/%3/%4/%5.%6")
            .arg(QLatin1String(kHost), QLatin1String(kind), QLatin1String(kUser),
                 QLatin1String(kPass))
            .arg(m_streamId)
            .arg(ext);
    }

    // Shares of the ASCII shapes: 40 % "The Adj Noun", 20 % "Adj Noun", 15 % "Noun of Place", 15 %
    // "Adj Noun: Noun", 10 % "Noun in Place".
    QString title() {
        if (chance(0.08)) {
            QString base = pick(kNonAsciiTitles);
            if (chance(0.5)) base += QLatin1Char(' ') + pick(kNoun);
            return base;
        }
        const double f = uniform(0, 1);
        if (f < 0.4) return QStringLiteral("The %1 %2").arg(pick(kAdj), pick(kNoun));
        if (f < 0.6) return QStringLiteral("%1 %2").arg(pick(kAdj), pick(kNoun));
        if (f < 0.75) return QStringLiteral("%1 of %2").arg(pick(kNoun), pick(kPlace));
        if (f < 0.9) return QStringLiteral("%1 %2: %3").arg(pick(kAdj), pick(kNoun), pick(kNoun));
        return QStringLiteral("%1 in %2").arg(pick(kNoun), pick(kPlace));
    }

    // Group "UK | Sports" with brand "Sky", suffix " HD" and quality " FHD" gives "UK: Sky Sports
    // HD FHD". Only live items get a streamId; 20 % of their streams end in m3u8, the rest in ts.
    void fillLive(ChannelItem& item, const QString& group) {
        const QString country = group.section(QStringLiteral(" | "), 0, 0);
        const QString kind = group.section(QStringLiteral(" | "), 1, 1);
        const QString base = chance(0.08) ? pick(kNonAsciiChannels)
                                          : pick(kBrands) + QLatin1Char(' ') + kind + pick(kSuffix);
        item.name = country + QStringLiteral(": ") + base + pick(kQuality);
        item.logoUrl = randomLogo(true);
        item.streamUrl =
            streamUrl("live", chance(0.2) ? QStringLiteral("m3u8") : QStringLiteral("ts"));
        item.streamId = QString::number(m_streamId);
    }

    // Names look like "Title (1987)", and groups starting with "4K" add " 4K". An empty logo
    // leaves logoUrl unset, so the row stores NULL. Extensions are 60 % mkv, 35 % mp4 and 5 % avi.
    void fillMovie(ChannelItem& item, const QString& group) {
        item.name = QStringLiteral("%1 (%2)").arg(title()).arg(between(1950, 2025));
        if (group.startsWith(QLatin1String("4K"))) item.name += QStringLiteral(" 4K");
        const QString logo = randomLogo(false);
        if (!logo.isEmpty()) item.logoUrl = logo;
        const double r = uniform(0, 1);
        item.streamUrl = streamUrl("movie", r < 0.6 ? "mkv" : r < 0.95 ? "mp4" : "avi");
    }

    // Starts a new show when the last one has no episodes left. It draws a season count and a
    // per-season count, so 3 seasons of 10 give 30 items, S01 E01 through S03 E10. The show's
    // group is drawn at random, so episodes are not ordered by group the way live and movie blocks
    // are.
    void fillEpisode(ChannelItem& item) {
        if (m_episodeLeft == 0) {
            m_show = title();
            if (chance(0.3)) m_show += QStringLiteral(" (%1)").arg(between(1990, 2025));
            m_showGroup = between(0, int(m_seriesGroups.size()) - 1);
            m_showLogo = randomLogo(false);
            m_seasons = std::array{1, 2, 3, 4, 5, 8, 12}[size_t(between(0, 6))];
            m_season = 1;
            m_episode = 0;
            m_perSeason = std::array{6, 8, 10, 12, 13, 22, 24}[size_t(between(0, 6))];
            m_episodeLeft = m_seasons * m_perSeason;
            ++m_showCount;
        }
        // The rollover happens before the increment: the call after S01 E10 yields S02 E01.
        if (m_episode == m_perSeason) {
            ++m_season;
            m_episode = 0;
        }
        ++m_episode;
        --m_episodeLeft;
        item.category = ContentCategory::series;
        item.groupName = m_seriesGroups[m_showGroup];
        item.groupOrder = m_showGroup;
        // m_showCount is raised when a show starts, so series ids begin at "pl_series_1".
        item.seriesId = QStringLiteral("pl_series_") + QString::number(m_showCount);
        item.seriesTitle = m_show;
        item.season = m_season;
        item.episode = m_episode;
        // Season and episode are zero-padded to two digits, as in "Storm S02 E05".
        item.name = QStringLiteral("%1 S%2 E%3")
                        .arg(m_show)
                        .arg(m_season, 2, 10, QChar('0'))
                        .arg(m_episode, 2, 10, QChar('0'));
        if (!m_showLogo.isEmpty()) item.logoUrl = m_showLogo;
        const double r = uniform(0, 1);
        item.streamUrl = streamUrl("series", r < 0.55 ? "mp4" : r < 0.97 ? "mkv" : "avi");
    }

    // Every draw comes from this engine in a fixed order, which is what makes the output
    // repeatable.
    std::mt19937_64 m_rng;
    std::vector<Block> m_blocks;
    size_t m_block = 0;
    QStringList m_seriesGroups;
    int m_seriesLeft = 0;
    int m_counter = 0;
    int m_streamId = 100000;
    QString m_show;
    QString m_showLogo;
    int m_showGroup = 0;
    int m_showCount = 0;
    int m_seasons = 0;
    int m_season = 0;
    int m_episode = 0;
    int m_perSeason = 0;
    int m_episodeLeft = 0;
};

// ---------------------------------------------------------------------------------------------
// The plain loop: the same rows as UTF-8 text, the same INSERT statements (prepared once per
// shape), the same transaction per chunk, bound with sqlite3_bind_* directly.

struct Utf8Row {
    // Field i is bound to parameter i + 1 of its row, so this order must match the column list in
    // statement().
    std::array<std::string, 9> text;  // id, playlist, name, logo, url, category, group, sid, stitle
    // A false entry binds NULL in place of the text.
    std::array<bool, 9> present{};
    std::string streamId;
    bool hasStreamId = false;
    std::optional<int> season, episode, groupOrder;
};

// The conversion runs before the plain loop's timer starts, so its figures exclude it, while
// insertChannelsChunk is timed with its QString input.
Utf8Row toUtf8(const ChannelItem& item) {
    Utf8Row row;
    auto put = [&](int i, const std::optional<QString>& value) {
        row.present[size_t(i)] = value.has_value();
        if (value) row.text[size_t(i)] = value->toStdString();
    };
    put(0, item.id);
    put(1, item.playlistId);
    put(2, item.name);
    put(3, item.logoUrl);
    put(4, item.streamUrl);
    put(5, enumName(item.category));
    put(6, item.groupName);
    put(7, item.seriesId);
    put(8, item.seriesTitle);
    row.hasStreamId = item.streamId.has_value();
    if (item.streamId) row.streamId = item.streamId->toStdString();
    row.season = item.season;
    row.episode = item.episode;
    row.groupOrder = item.groupOrder;
    return row;
}

// Writes rows with raw sqlite3 calls: one transaction per chunk and multi-row INSERT OR REPLACE
// statements of up to 64 rows, prepared once for each row count and kept.
class PlainWriter {
public:
    explicit PlainWriter(sqlite3* db) : m_db(db) {}
    // The connection finalizes the statements it still holds when it closes.

    void insertChunk(const std::vector<Utf8Row>& rows, qint64 startIndex) {
        // IMMEDIATE takes the write lock at the start; the whole chunk commits once.
        exec("BEGIN IMMEDIATE");
        // A chunk of 2000 runs 31 statements of 64 rows and one of 16, and the 16-row shape gets
        // its own prepared statement.
        for (size_t j = 0; j < rows.size(); j += 64) {
            const int count = int(std::min<size_t>(64, rows.size() - j));
            sqlite3_stmt* stmt = statement(count);
            for (int k = 0; k < count; ++k) {
                const Utf8Row& row = rows[j + size_t(k)];
                // Each row has 14 parameters, so row k fills parameters p + 1 through p + 14.
                const int p = k * 14;
                auto text = [&](int index, int field) {
                    if (row.present[size_t(field)])
                        sqlite3_bind_text(stmt, index, row.text[size_t(field)].data(),
                                          int(row.text[size_t(field)].size()), SQLITE_STATIC);
                    else
                        sqlite3_bind_null(stmt, index);
                };
                auto number = [&](int index, const std::optional<int>& value) {
                    if (value)
                        sqlite3_bind_int64(stmt, index, *value);
                    else
                        sqlite3_bind_null(stmt, index);
                };
                for (int f = 0; f < 9; ++f) text(p + 1 + f, f);
                number(p + 10, row.season);
                number(p + 11, row.episode);
                // sort_order is the row's position in the whole playlist: chunk start plus its
                // place in the chunk.
                sqlite3_bind_int64(stmt, p + 12, startIndex + qint64(j) + k);
                if (row.hasStreamId)
                    sqlite3_bind_text(stmt, p + 13, row.streamId.data(), int(row.streamId.size()),
                                      SQLITE_STATIC);
                else
                    sqlite3_bind_null(stmt, p + 13);
                number(p + 14, row.groupOrder);
            }
            // Any failed step ends the process through fail().
            if (sqlite3_step(stmt) != SQLITE_DONE) fail();
            // Reset keeps the old bindings, but every parameter is bound again before the next
            // step.
            sqlite3_reset(stmt);
        }
        exec("COMMIT");
    }

private:
    // Keeps one statement per row count from 1 to 64 in m_statements; slot 0 is never used.
    sqlite3_stmt* statement(int rows) {
        sqlite3_stmt*& stmt = m_statements[size_t(rows)];
        if (!stmt) {
            std::string sql =
                "INSERT OR REPLACE INTO channels (id,playlist_id,name,logo_url,stream_url,category,"
                "group_name,series_id,series_title,season,episode,sort_order,stream_id,group_order)"
                " "
                "VALUES ";
            // For 2 rows the text ends "VALUES (?,...),(?,...)" with 28 placeholders.
            for (int i = 0; i < rows; ++i)
                sql += i ? ",(?,?,?,?,?,?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
            if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                   nullptr) != SQLITE_OK)
                fail();
        }
        return stmt;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() {
        std::fprintf(stderr, "plain loop: %s\n", sqlite3_errmsg(m_db));
        std::exit(1);
    }

    sqlite3* m_db;
    std::array<sqlite3_stmt*, 65> m_statements{};
};

// ---------------------------------------------------------------------------------------------

template <typename Fn>
void timeRead(const char* label, Fn fn) {
    // Runs fn four times: the first run is reported on its own as the cold figure, and the best of
    // the other three as the warm one. The row count comes from the last run.
    double first = 0;
    double best = 1e9;
    qsizetype rows = 0;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer timer;
        timer.start();
        rows = fn();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0)
            first = ms;
        else
            best = std::min(best, ms);
    }
    std::printf("  %-52s first %8.2f ms   best of 3 %8.2f ms   (%lld rows)\n", label, first, best,
                static_cast<long long>(rows));
    std::fflush(stdout);
}

}  // namespace

// Writes the same generated playlist through the store and through the plain loop, chunk by chunk,
// prints both rates and file sizes, then times the store's browse, group, search and series reads
// on the filled store.
int main(int argc, char** argv) {
    QTemporaryDir temporary;
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QDir root(keep.isEmpty() ? temporary.path() : keep);
    // These are set before QCoreApplication and the store exist, so the store's file and settings
    // end up under root.
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toUtf8());
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    const QStringList args = app.arguments();
    // Defaults are 500000 rows and chunks of 2000.
    const int total = args.size() > 1 ? args[1].toInt() : 500000;
    const int chunk = args.size() > 2 ? args[2].toInt() : 2000;

    bench::NoSecrets secrets;
    LocalDatabaseService store(secrets);
    // Blocks until the store's database is open, so the first timed chunk does not include the
    // open.
    QCoro::waitFor(store.database());

    // The plain loop's file: same schema, same pragmas as the store's own open.
    const QString plainPath = root.filePath("plain.db");
    auto plain = SqliteConnection::open(plainPath);
    prepareSchema(*plain, LocalDatabaseService::kSchemaVersion);
    plain->select(QStringLiteral("PRAGMA journal_mode=WAL"));
    plain->executeScript(QStringLiteral("PRAGMA cache_size=-20000; PRAGMA temp_store=MEMORY;"));
    PlainWriter plainWriter(plain->handle());

    std::printf(
        "bench_channel_store: %d rows in chunks of %d, indexes in place, WAL, "
        "SQLite %s, Qt %s\n",
        total, chunk, sqlite3_libversion(), qVersion());
    // A fixed seed gives both writers, and every run, the same playlist.
    PlaylistGenerator generator(total, 42);
    qint64 storeNs = 0;
    qint64 plainNs = 0;
    std::size_t utf8Bytes = 0;
    // Chunks alternate between the two writers so both see the same machine load.
    for (int start = 0; start < total; start += chunk) {
        const int count = std::min(chunk, total - start);
        QList<ChannelItem> items;
        items.reserve(count);
        // Items and their UTF-8 rows are built before either timer starts.
        for (int i = 0; i < count; ++i) items.append(generator.next());
        std::vector<Utf8Row> rows;
        rows.reserve(size_t(count));
        for (const auto& item : items) {
            rows.push_back(toUtf8(item));
            // Counts the nine text fields only; absent fields add nothing and the stream id is not
            // counted.
            for (const auto& text : rows.back().text) utf8Bytes += text.size();
        }

        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(store.insertChannelsChunk(items, start));
        storeNs += timer.nsecsElapsed();

        timer.restart();
        plainWriter.insertChunk(rows, start);
        plainNs += timer.nsecsElapsed();
    }
    // Rows per second over the summed write time of all chunks.
    const double storeRate = total / (double(storeNs) / 1e9);
    const double plainRate = total / (double(plainNs) / 1e9);
    const QString dbPath = QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
    std::printf("writes: %d rows, %.1f MB of row text\n", total, double(utf8Bytes) / 1e6);
    std::printf("  insertChannelsChunk   %10.0f rows/s  (%.2f s)\n", storeRate,
                double(storeNs) / 1e9);
    std::printf("  plain sqlite3 loop    %10.0f rows/s  (%.2f s)\n", plainRate,
                double(plainNs) / 1e9);
    std::printf("  ratio store/plain     %10.2f\n", storeRate / plainRate);
    std::printf("  store file %.1f MB, plain file %.1f MB\n",
                double(QFileInfo(dbPath).size()) / 1e6, double(QFileInfo(plainPath).size()) / 1e6);
    std::fflush(stdout);
    // Closes the plain file before the reads, so only the store's connection stays open.
    plain.reset();

    // The end of a refresh: series groups are cleaned up and the planner's statistics renewed.
    QElapsedTimer cleanup;
    cleanup.start();
    QCoro::waitFor(store.cleanupFakeSeriesGroups(QStringLiteral("pl")));
    std::printf("  cleanupFakeSeriesGroups (end of refresh) %.1f ms\n",
                double(cleanup.nsecsElapsed()) / 1e6);

    const int live = QCoro::waitFor(store.countChannels(ContentCategory::live));
    const int movie = QCoro::waitFor(store.countChannels(ContentCategory::movie));
    const int series = QCoro::waitFor(store.countSeries());
    std::printf("reads on the store: %d live, %d movie rows, %d series\n", live, movie, series);

    struct NamedOrder {
        const char* name;
        std::optional<ChannelOrder> order;
    };
    // nullopt leaves the order to the store's default.
    const NamedOrder orders[] = {
        {"default (none)", std::nullopt},    {"playlistDefault", ChannelOrder::playlistDefault},
        {"nameAsc", ChannelOrder::nameAsc},  {"recentlyAdded", ChannelOrder::recentlyAdded},
        {"custom", ChannelOrder::custom},    {"nameAscPlain", ChannelOrder::nameAscPlain},
        {"nameDesc", ChannelOrder::nameDesc}};
    for (const ContentCategory section : {ContentCategory::movie, ContentCategory::live}) {
        for (const auto& [name, order] : orders) {
            // Offset 60000 shows what a deep page costs next to the first one.
            for (const int offset : {0, 60000}) {
                const QString label = QStringLiteral("getChannelsPaged %1 %2 offset %3")
                                          .arg(enumName(section), QLatin1String(name))
                                          .arg(offset);
                timeRead(qPrintable(label), [&, order = order, offset] {
                    return QCoro::waitFor(store.getChannelsPaged(section, {}, offset, order))
                        .size();
                });
            }
        }
    }
    // A single group, to set against the whole-section reads above.
    timeRead("getChannelsPaged movie group \"VOD | Drama\" playlistDefault", [&] {
        return QCoro::waitFor(store.getChannelsPaged(ContentCategory::movie, QString("VOD | Drama"),
                                                     0, ChannelOrder::playlistDefault))
            .size();
    });
    for (const auto& [name, order] : {std::pair{"playlistDefault", GroupOrder::playlistDefault},
                                      std::pair{"nameAsc", GroupOrder::nameAsc},
                                      std::pair{"recentlyAdded", GroupOrder::recentlyAdded}}) {
        for (const ContentCategory section : {ContentCategory::live, ContentCategory::movie}) {
            const QString label =
                QStringLiteral("getGroups %1 %2").arg(enumName(section), QLatin1String(name));
            timeRead(qPrintable(label), [&, order = order] {
                return QCoro::waitFor(store.getGroups(section, order)).size();
            });
        }
    }
    // A common word, a word that matches nothing, and a two-word query limited to live.
    timeRead("searchChannels \"storm\" (all sections)",
             [&] { return QCoro::waitFor(store.searchChannels(QStringLiteral("storm"))).size(); });
    timeRead("searchChannels \"zz-no-match\" (all sections)", [&] {
        return QCoro::waitFor(store.searchChannels(QStringLiteral("zz-no-match"))).size();
    });
    timeRead("searchChannels \"sky sports\" live", [&] {
        return QCoro::waitFor(
                   store.searchChannels(QStringLiteral("sky sports"), ContentCategory::live))
            .size();
    });
    // Each series order over all groups, then one group in playlist order.
    for (const auto& [name, order] : {std::pair{"playlistDefault", SeriesOrder::playlistDefault},
                                      std::pair{"titleAsc", SeriesOrder::titleAsc},
                                      std::pair{"titleDesc", SeriesOrder::titleDesc},
                                      std::pair{"recentlyAdded", SeriesOrder::recentlyAdded}}) {
        const QString label = QStringLiteral("getSeriesList %1").arg(QLatin1String(name));
        timeRead(qPrintable(label), [&, order = order] {
            return QCoro::waitFor(store.getSeriesList({}, order)).size();
        });
    }
    timeRead("getSeriesList group \"SERIES | Drama\" playlistDefault", [&] {
        return QCoro::waitFor(
                   store.getSeriesList(QString("SERIES | Drama"), SeriesOrder::playlistDefault))
            .size();
    });
    timeRead("getSeriesGroups playlistDefault", [&] {
        return QCoro::waitFor(store.getSeriesGroups(GroupOrder::playlistDefault)).size();
    });
    timeRead("searchSeries \"storm\"",
             [&] { return QCoro::waitFor(store.searchSeries(QStringLiteral("storm"))).size(); });
    return 0;
}
