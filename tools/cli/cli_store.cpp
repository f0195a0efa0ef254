#include "cli_store.h"

#include <QFileInfo>
#include <QUrl>

#include "data/services/keychain_secure_store.h"

namespace stellacast::cli {

// Reads find nothing, so callers behave as if no secret was ever stored.
QCoro::Task<std::optional<QString>> NoSecretsStore::read(const QString&) {
    co_return std::nullopt;
}

QCoro::Task<void> NoSecretsStore::write(const QString&, const QString&) {
    throw Error(QStringLiteral("This command cannot store secrets"));
    co_return;
}

QCoro::Task<void> NoSecretsStore::remove(const QString&) {
    throw Error(QStringLiteral("This command cannot remove secrets"));
    co_return;
}

std::unique_ptr<CliStore> openStore(StoreUse use) {
    auto store = std::make_unique<CliStore>();
    store->db().setReadOnlyFallback(use == StoreUse::read);
    return store;
}

// An existing local file wins, so a path that exists on disk is never treated as an address;
// otherwise any URL scheme, such as http, marks one.
bool isPlaylistAddress(const QString& source) {
    if (QFileInfo::exists(source)) return false;
    return !QUrl(source).scheme().isEmpty();
}

std::unique_ptr<CliStore> openStoreWithKeyring(StoreUse use) {
    auto store = std::make_unique<CliStore>(std::make_unique<KeychainSecureStore>());
    store->db().setReadOnlyFallback(use == StoreUse::read);
    return store;
}

QCoro::Task<Playlist> storedPlaylist(LocalDatabaseService& db, QString id) {
    auto read = db.getPlaylist(id);
    std::optional<Playlist> playlist = co_await read;
    if (!playlist) throw Error(QStringLiteral("No playlist with id %1").arg(id));
    co_return *playlist;
}

ContentCategory parseSection(const QString& text) {
    return choose(
        text,
        {std::pair{"live", ContentCategory::live}, std::pair{"movie", ContentCategory::movie},
         std::pair{"series", ContentCategory::series}},
        "section");
}

std::optional<ContentCategory> takeSectionOption(QStringList& args) {
    const std::optional<QString> name = takeOptional(args, QStringLiteral("--section"));
    if (!name) return std::nullopt;
    return parseSection(*name);
}

// Removes the option together with its value: [live, --group, News] becomes [live] and returns
// News. Only the first occurrence is taken, and an option in last place with no value throws.
std::optional<QString> takeOptional(QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0) return std::nullopt;
    if (at + 1 >= args.size()) throw Error(QStringLiteral("%1 needs a value").arg(name));
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

// Meant to run after the takeOptional calls, so any "--" argument still left is an unknown option;
// the count check then catches missing or extra positionals.
void expectPositional(const QStringList& args, qsizetype count, const char* usage) {
    for (const auto& arg : args)
        if (arg.startsWith(QLatin1String("--")))
            throw Error(
                QStringLiteral("Unknown option %1; usage: %2").arg(arg, QLatin1String(usage)));
    if (args.size() != count) throw Error(QStringLiteral("usage: %1").arg(QLatin1String(usage)));
}

int parseWholeNumber(const QString& text, const char* what) {
    bool ok = false;
    // Any text toInt rejects, including an empty string, throws with the option's name; a leading
    // minus sign is accepted.
    const int value = text.toInt(&ok);
    if (!ok)
        throw Error(
            QStringLiteral("%1 must be a whole number, not \"%2\"").arg(QLatin1String(what), text));
    return value;
}

}  // namespace stellacast::cli
