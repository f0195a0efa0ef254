#pragma once

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "core/utils/error.h"
#include "data/services/local_database_service.h"
#include "data/services/secure_store.h"

namespace stellacast::cli {

// The secure store of commands that only read entries: the keyring is never needed there, so
// it answers "nothing stored" to reads and refuses writes rather than pretending to keep a
// secret (a write that claimed success would blank a password in the playlist row).
class NoSecretsStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;
};

// The program's own database (the same file the player uses), opened for one command.
class CliStore {
public:
    explicit CliStore(std::unique_ptr<SecureStore> secrets = std::make_unique<NoSecretsStore>())
        : m_secrets(std::move(secrets)), m_db(*m_secrets) {}
    LocalDatabaseService& db() { return m_db; }

private:
    std::unique_ptr<SecureStore> m_secrets;
    LocalDatabaseService m_db;
};

// What a command does with the store: a command that only reads also works where the store
// cannot be written (an up-to-date store in a read-only folder).
enum class StoreUse { read, write };
std::unique_ptr<CliStore> openStore(StoreUse use);

// Whether a playlist source names an address (anything with a scheme, such as http: or file:)
// rather than a file on this device. An existing file always counts as a file.
bool isPlaylistAddress(const QString& source);
// The store with the desktop keyring, for commands that keep or use an Xtream password. Without
// a keyring, reads fail fast and the store falls back to the playlist row.
std::unique_ptr<CliStore> openStoreWithKeyring(StoreUse use);
// The stored playlist with this id (its password completed); an Error when there is none.
QCoro::Task<Playlist> storedPlaylist(LocalDatabaseService& db, QString id);

// "live", "movie" or "series"; anything else is an Error naming the valid sections.
ContentCategory parseSection(const QString& text);
// The section of "--section S", removed from args; nothing when the option is not given.
std::optional<ContentCategory> takeSectionOption(QStringList& args);

// The value of "--name value", removed from args; nothing when the option is not given.
std::optional<QString> takeOptional(QStringList& args, const QString& name);

// Fails with the usage text unless exactly `count` positional arguments (and no unknown
// options) are left.
void expectPositional(const QStringList& args, qsizetype count, const char* usage);

// A whole number argument; anything else is an Error.
int parseWholeNumber(const QString& text, const char* what);

// Looks a name up in a closed list of choices; an unknown name is an Error listing them all.
template <typename T>
T choose(const QString& name, std::initializer_list<std::pair<const char*, T>> choices,
         const char* what) {
    QStringList valid;
    for (const auto& [choiceName, value] : choices) {
        if (name == QLatin1String(choiceName)) return value;
        valid << QLatin1String(choiceName);
    }
    throw Error(QStringLiteral("Unknown %1 \"%2\"; valid: %3")
                    .arg(QLatin1String(what), name, valid.join(QStringLiteral(", "))));
}

}  // namespace stellacast::cli
