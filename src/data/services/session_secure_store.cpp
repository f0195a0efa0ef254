#include "data/services/session_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <cstdio>

#include "core/utils/error.h"

namespace stellacast {

namespace {

// Reads from the keyring and reports whether it answered. Runs on by itself: a keyring that
// never answers leaves it suspended, so it touches the store only through a guarded pointer.
QCoro::Task<void> askKeyring(QPointer<SessionSecureStore> store, SecureStore* keyring,
                             QString key) {
    bool answered = true;
    try {
        auto read = keyring->read(key);
        co_await read;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "No keyring: %s\n", failure.what());
        answered = false;
    }
    if (store) emit store->probeAnswered(answered);
}

}  // namespace

SessionSecureStore::SessionSecureStore(std::unique_ptr<SecureStore> keyring,
                                       QSet<QString> memoryKeys, QObject* parent)
    : QObject(parent), m_keyring(std::move(keyring)), m_memoryKeys(std::move(memoryKeys)) {}

SessionSecureStore::~SessionSecureStore() {
    // A read that never answered still refers to the keyring client: keep it for the run. A
    // keyring that answered with a failure has nothing waiting on it and goes.
    if (m_unanswered) (void)m_keyring.release();
}

QCoro::Task<bool> SessionSecureStore::probe(QString key, std::chrono::milliseconds limit) {
    auto answer = qCoro(this, &SessionSecureStore::probeAnswered, limit);
    askKeyring(QPointer<SessionSecureStore>(this), m_keyring.get(), std::move(key));
    const std::optional<bool> answered = co_await std::move(answer);
    if (!answered)
        std::fprintf(stderr, "No keyring: it did not answer within %lld ms\n",
                     static_cast<long long>(limit.count()));
    m_unanswered = !answered.has_value();
    m_missing = !answered.value_or(false);
    co_return !m_missing;
}

QString SessionSecureStore::takeMissingKeyringNotice() {
    if (!m_missing || m_noticeGiven) return {};
    m_noticeGiven = true;
    return QStringLiteral(
        "No keyring was found. The parental PIN is the default one until the next start, and "
        "Xtream passwords are kept in the player's private data folder.");
}

void SessionSecureStore::requireKeyring(const QString& key) const {
    if (m_missing) throw Error(QStringLiteral("No keyring is available for \"%1\"").arg(key));
}

QCoro::Task<std::optional<QString>> SessionSecureStore::read(const QString& key) {
    if (m_missing && m_memoryKeys.contains(key)) {
        if (!m_memory.contains(key)) co_return std::nullopt;
        co_return m_memory.value(key);
    }
    requireKeyring(key);
    co_return co_await m_keyring->read(key);
}

QCoro::Task<void> SessionSecureStore::write(const QString& key, const QString& value) {
    if (m_missing && m_memoryKeys.contains(key)) {
        m_memory.insert(key, value);
        co_return;
    }
    requireKeyring(key);
    co_await m_keyring->write(key, value);
}

QCoro::Task<void> SessionSecureStore::remove(const QString& key) {
    if (m_missing && m_memoryKeys.contains(key)) {
        m_memory.remove(key);
        co_return;
    }
    requireKeyring(key);
    co_await m_keyring->remove(key);
}

}  // namespace stellacast
