/*
 * Turns integers and seeds into demo names from fixed word lists, using only modulo, division and
 * the mixSeed hash, so no call keeps state and equal arguments always give equal text. Live
 * channel names come from the kGroups table, movie and series titles from grids of two lists, and
 * cast, director, plot and guide text from hashed seeds. The list sizes set how many distinct
 * names exist, so adding or removing a word shifts the names given to existing indices.
 */
#include "demo_names.h"

#include <array>

namespace stellacast::demo {
namespace {

// No word below carries a digit, "loop", "repeat" or a season/episode look-alike, so the
// playlist's own classification puts every entry where the catalogue says it belongs.
const QStringList kBrands{"Aurora",   "Beacon", "Cobalt", "Delta",   "Ember",   "Falcon",
                          "Granite",  "Harbor", "Indigo", "Juniper", "Kestrel", "Lumen",
                          "Meridian", "Nova",   "Orbit",  "Pioneer", "Quartz",  "Radiant",
                          "Summit",   "Tundra", "Unity",  "Vertex",  "Willow",  "Zenith"};

// Names written in several scripts and with accents, for the international group.
const QStringList kWorldNames{
    "قناة الأفق",     "صوت المدينة",       "الشرق اليوم",  "نجوم الخليج",    "ערוץ השמש",
    "רדיו ים",        "חדשות הבוקר",       "شبکه نور",     "سیمای پارس",     "Télé Étoile",
    "Canal Ñandú",    "Rádio Côte Sud",    "Česká Vlna",   "Türk Müzik",     "Tiếng Việt Một",
    "Ελληνική Αυγή",  "Mañana Latina",     "Fußball Welt", "Ísland Norður",  "Zürich Aktuell",
    "Kraków Kultura", "São Paulo Ao Vivo", "Señal Andina", "Ljubljana Živo", "Ōsaka Hikari"};

// Chosen instead of kWorldNames only when the group is named exactly "XXX Adult"; 8 names times
// seven suffixes give 56 names, enough for its 50 channels.
const QStringList kAdultNames{"Velvet Nights", "After Dark",    "Midnight Lounge", "Crimson Room",
                              "Silk Channel",  "Private Suite", "Red Curtain",     "Night Owl"};

// One live group: its display name, the word put after each brand (empty means whole names come
// from a name list instead) and its channel count.
struct GroupTheme {
    const char* group;
    const char* theme;
    int size;
};
// liveChannelName's group index addresses this array in the order liveGroupPlans reports it, so
// reordering entries renames channels; an index of 12 or more makes at() throw.
const std::array<GroupTheme, 12> kGroups{{{"News", "News", 60},
                                          {"Sports", "Sports", 55},
                                          {"Kids", "Kids", 50},
                                          {"Music", "Music", 50},
                                          {"Documentary", "Discovery", 45},
                                          {"Entertainment", "Entertainment", 55},
                                          {"Nature & Travel", "Travel", 45},
                                          {"Cooking", "Kitchen", 40},
                                          {"Weather", "Weather", 40},
                                          {"International · العالم · Monde", "", 50},
                                          {"Classic Radio", "Radio", 60},
                                          {"XXX Adult", "", 50}}};

// 25 adjectives and 24 nouns give the 600 titles movieTitleCount reports.
const QStringList kAdjectives{"Silent", "Golden",  "Broken",   "Hidden",   "Crimson",
                              "Frozen", "Burning", "Distant",  "Electric", "Hollow",
                              "Iron",   "Lonely",  "Lost",     "Midnight", "Northern",
                              "Paper",  "Quiet",   "Restless", "Scarlet",  "Shadow",
                              "Silver", "Stolen",  "Wild",     "Winter",   "Velvet"};
const QStringList kNouns{"Harbor",  "Horizon", "Kingdom", "Letter", "Mountain", "Orchard",
                         "Promise", "River",   "Signal",  "Summer", "Tide",     "Valley",
                         "Voyage",  "Witness", "Garden",  "Empire", "Frontier", "Island",
                         "Lantern", "Machine", "Mirror",  "Pilot",  "Station",  "Compass"};

const QStringList kSeriesFirst{"Coastal", "Northern", "Hidden", "Silver",   "Copper",
                               "Glass",   "Quiet",    "Wild",   "Midnight", "Paper"};
const QStringList kSeriesSecond{"Precinct", "Academy", "Frontier", "Dynasty"};

// 20 given and 18 family names, drawn from separate bits of one hash, allow 360 full names.
const QStringList kGivenNames{"Ada",  "Bruno", "Clara", "Dmitri", "Elena", "Farid", "Greta",
                              "Hiro", "Ines",  "Jonas", "Kira",   "Luca",  "Maya",  "Nils",
                              "Olga", "Pablo", "Rosa",  "Sami",   "Tara",  "Viktor"};
const QStringList kFamilyNames{"Almeida", "Berg",   "Castro",  "Duval",  "Eriksen", "Fontaine",
                               "García",  "Haddad", "Ivanova", "Jensen", "Kovač",   "Laurent",
                               "Moreau",  "Novak",  "Okafor",  "Petrov", "Quinn",   "Rossi"};

const QStringList kProgrammeWords{
    "Morning Edition", "Midday Report", "Evening Review", "Late Show",  "Weekend Special",
    "Live Coverage",   "In Focus",      "The Big Story",  "Highlights", "Behind the Scenes"};

}  // namespace

// Each step either xors the value with its own high bits or multiplies it modulo 2^32 through
// unsigned wraparound.
quint32 mixSeed(quint32 seed) {
    // A 32-bit finaliser: every input bit reaches every output bit.
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    seed *= 0x846ca68bU;
    seed ^= seed >> 16;
    return seed;
}

QList<LiveGroupPlan> liveGroupPlans() {
    QList<LiveGroupPlan> plans;
    for (const GroupTheme& group : kGroups)
        plans.append({QString::fromUtf8(group.group), group.size});
    return plans;
}

QString liveChannelName(int group, int index) {
    const GroupTheme& plan = kGroups.at(size_t(group));
    const QString theme = QString::fromUtf8(plan.theme);
    if (theme.isEmpty()) {
        const QStringList& names =
            QLatin1String(plan.group) == QLatin1String("XXX Adult") ? kAdultNames : kWorldNames;
        // Names cycle through the list and each full pass adds the next suffix: in the
        // international group (25 names) index 34 gives "Télé Étoile HD", and in the adult group
        // (8 names) index 49 gives "After Dark One".
        const QString base = names.at(index % names.size());
        const int round = index / names.size();
        static const QStringList kSuffixes{"", " HD", " Plus", " Extra", " Prime", " Max", " One"};
        return base + kSuffixes.at(round % kSuffixes.size());
    }
    // 24 brands times three variants give 72 names per theme, above the largest group of 60; News
    // index 50 gives "Cobalt News Plus" (50 % 24 = 2, 50 / 24 = 2).
    const QString base = kBrands.at(index % kBrands.size()) + QLatin1Char(' ') + theme;
    static const QStringList kVariants{"", " HD", " Plus"};
    return base + kVariants.at((index / kBrands.size()) % kVariants.size());
}

QStringList movieCategoryNames() {
    return {"Movies - Action", "Movies - Comedy",   "Movies - Drama",       "Movies - Sci-Fi",
            "Movies - Family", "Movies - Thriller", "Movies - Documentary", "Movies - Classics"};
}

int movieTitleCount() {
    return int(kAdjectives.size() * kNouns.size());
}

QString movieTitle(int number) {
    // Walk the adjective/noun grid diagonally so neighbouring movies look unrelated.
    const int adjective = number % kAdjectives.size();
    // The noun is offset by the adjective, so 0 gives "The Silent Harbor", 1 "The Golden Horizon"
    // and 26 "The Golden Kingdom" (adjective 1, noun (1 + 1) % 24 = 2); all pairs differ below
    // 600, and 600 repeats 0.
    const int noun = (number / kAdjectives.size() + adjective) % kNouns.size();
    return QStringLiteral("The %1 %2").arg(kAdjectives.at(adjective), kNouns.at(noun));
}

QStringList seriesCategoryNames() {
    return {"Series - Drama", "Series - Comedy", "Series - Crime", "Series - Kids",
            "Series - Sci-Fi"};
}

// Ten first and four second words repeat every 40 numbers; 13 gives "Silver Academy" (13 % 10 = 3,
// 13 / 10 = 1).
QString seriesTitle(int number) {
    return kSeriesFirst.at(number % kSeriesFirst.size()) + QLatin1Char(' ') +
           kSeriesSecond.at((number / kSeriesFirst.size()) % kSeriesSecond.size());
}

QStringList castFor(quint32 seed) {
    QStringList cast;
    // Three to five draws are made, each from its own hash of seed * 31 + i, with the given name
    // from the low bits and the family name from the bits above the lowest eight.
    const int size = 3 + int(mixSeed(seed) % 3);
    for (int i = 0; i < size; ++i) {
        const quint32 pick = mixSeed(seed * 31 + quint32(i));
        const QString name = kGivenNames.at(int(pick % kGivenNames.size())) + QLatin1Char(' ') +
                             kFamilyNames.at(int((pick >> 8) % kFamilyNames.size()));
        // A draw repeating an earlier name is dropped, so the list can be shorter than the number
        // of draws, but never empty, since the first draw is always kept.
        if (!cast.contains(name)) cast.append(name);
    }
    return cast;
}

QString directorFor(quint32 seed) {
    // Xoring the seed gives the director a draw unrelated to the cast of the same seed; constFirst
    // is valid because castFor never returns an empty list.
    return castFor(seed ^ 0x5bd1e995U).constFirst();
}

QString plotFor(const QString& title, const QString& genre, quint32 seed) {
    static const QStringList kOpenings{
        "A reluctant hero returns home and finds the town changed beyond recognition.",
        "Two strangers share a secret that neither of them can afford to keep.",
        "An old map leads a small crew further than any of them planned to go.",
        "A family gathers for one last summer before everything falls apart.",
        "A message from the past sets off a race against a patient enemy."};
    // One of five openings is picked by the hashed seed; the genre is lower-cased in the second
    // sentence, so "Drama" reads "drama".
    const QString opening = kOpenings.at(int(mixSeed(seed) % kOpenings.size()));
    return opening + QStringLiteral(" %1 is a %2 story told with warmth and a steady hand.")
                         .arg(title, genre.toLower());
}

QString programmeTitle(const QString& groupName, quint32 seed) {
    // Only the group's first space-separated word is kept, so "Nature & Travel" yields "Nature"
    // and the international group "International".
    return groupName.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
           kProgrammeWords.at(int(mixSeed(seed) % kProgrammeWords.size()));
}

QString programmeDescription(const QString& title, const QString& channelName) {
    return QStringLiteral("%1 on %2: the day's stories, guests and a look at what comes next.")
        .arg(title, channelName);
}

}  // namespace stellacast::demo
