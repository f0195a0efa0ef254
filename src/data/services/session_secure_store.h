#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <memory>

#include "data/services/secure_store.h"

namespace stellacast {

// The secure store of a run. A desktop without a keyring (no Secret Service on the session bus)
// or with one that does not answer (a first-use prompt nobody sees) must still get a working
// player, so start-up probes the keyring once, for a bounded time. When it is missing, secrets
// with another place to live (Xtream passwords, kept in their playlist row) fail here so their
// owners keep them there, and secrets without one (the parental PIN hash) live in memory for
// the run.
class SessionSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    SessionSecureStore(std::unique_ptr<SecureStore> keyring, QSet<QString> memoryKeys,
                       QObject* parent = nullptr);
    ~SessionSecureStore() override;

    // Reads one key from the keyring and waits at most `limit` for an answer. False when the
    // keyring failed or stayed silent; the store then works without it for the rest of the run.
    QCoro::Task<bool> probe(QString key, std::chrono::milliseconds limit);
    bool keyringMissing() const { return m_missing; }
    // The notice that tells the user what a missing keyring means: given once, then empty.
    QString takeMissingKeyringNotice();

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

signals:
    void probeAnswered(bool answered);

private:
    void requireKeyring(const QString& key) const;

    std::unique_ptr<SecureStore> m_keyring;
    QSet<QString> m_memoryKeys;
    QHash<QString, QString> m_memory;
    bool m_missing = false;
    bool m_unanswered = false;  // the probe's read never came back
    bool m_noticeGiven = false;
};

}  // namespace stellacast
