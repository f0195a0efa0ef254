#include "data/services/keychain_secure_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <memory>

#include "core/utils/error.h"

namespace stellacast {

namespace {

// Jobs are owned here rather than auto-deleted, so that their result can be read after the
// finished signal; deleteLater because the signal may still be on the job's stack.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

template <typename J>
JobPtr<J> makeJob(const QString& service, const QString& key) {
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    // Never fall back to a plain-text file: a secret either reaches the keyring or fails.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its finished signal. The signal connection is made before the
// job starts, so a job that fails at once is not missed.
QCoro::Task<void> runJob(QKeychain::Job* job) {
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

[[noreturn]] void throwJobError(const QKeychain::Job& job, const char* action) {
    throw Error(QStringLiteral("Could not %1 the keyring entry \"%2\": %3")
                    .arg(QLatin1String(action), job.key(), job.errorString()));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& key) {
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throwJobError(*job, "read");
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(const QString& key, const QString& value) {
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError) throwJobError(*job, "write");
}

QCoro::Task<void> KeychainSecureStore::remove(const QString& key) {
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    co_await runJob(job.get());
    // Removing what is not there leaves the keyring as asked.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throwJobError(*job, "remove");
}

}  // namespace stellacast
