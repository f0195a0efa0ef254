// Watch history and resume positions. Positions and durations are whole milliseconds.
#include <algorithm>

#include "core/utils/timestamps.h"
#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

// getRecentlyWatched reads at most this many rows, newest first, and getRecentlyWatchedChannelIds
// only removes repeats from them, so it never returns more than 20 ids.
constexpr int kRecentLimit = 20;
// A barely started item shows no progress bar, and a finished one never shows a full bar.
constexpr double kMinFraction = 0.02;
// Example: a resume point of 60,000 in 3,000,000 gives 0.02, which is not above kMinFraction, so
// there is no bar; 2,990,000 gives about 0.997, shown as 0.98.
constexpr double kMaxFraction = 0.98;

// Each write binds all four columns in this order, so a caller that wants to keep an old value
// must read it first, as touchWatchedAt does.
const QString& insertHistory() {
    static const QString text = QStringLiteral(
        "INSERT OR REPLACE INTO watch_history (channel_id, watched_at, resume_ms, duration_ms) "
        "VALUES (?, ?, ?, ?)");
    return text;
}

// Gives the first stored row for the channel as a column-name map, or nullopt when the channel was
// never watched.
std::optional<QVariantMap> historyRow(SqliteConnection& db, const QString& id) {
    const auto rows =
        db.select(QStringLiteral("SELECT * FROM watch_history WHERE channel_id = ? LIMIT 1"), {id});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

}  // namespace

QCoro::Task<void> LocalDatabaseService::touchWatchedAt(QString id) {
    const QString now = formatTimestamp(Timestamp::now());
    // Read and rewrite run as one job, so no other write to the row slips in between.
    auto job = [id, now](SqliteConnection& db) {
        // The resume data is copied as stored (a NULL position stays unknown); a first opening
        // starts from zero.
        const auto old = historyRow(db, id);
        // Example: a first opening stores resume 0 and duration 0, so getResumePosition then gives
        // 0 ms while getWatchProgressFraction gives nullopt for the zero duration.
        const QVariant resume = old ? old->value(QStringLiteral("resume_ms")) : QVariant(0);
        const QVariant duration = old ? old->value(QStringLiteral("duration_ms")) : QVariant(0);
        db.execute(insertHistory(), {id, now, resume, duration});
    };
    co_await run(std::move(job));
}

// Overwrites the row with this position and duration as given; nothing is checked here, and a
// position past the end only reads back as 0.98.
QCoro::Task<void> LocalDatabaseService::markWatched(QString id, std::chrono::milliseconds duration,
                                                    std::chrono::milliseconds position) {
    const QString now = formatTimestamp(Timestamp::now());
    const qint64 resume = position.count();
    const qint64 total = duration.count();
    auto job = [id, now, resume, total](SqliteConnection& db) {
        db.execute(insertHistory(), {id, now, resume, total});
    };
    co_await run(std::move(job));
}

QCoro::Task<std::optional<std::chrono::milliseconds>> LocalDatabaseService::getResumePosition(
    QString id) {
    auto job = [id](SqliteConnection& db) -> std::optional<std::chrono::milliseconds> {
        const auto row = historyRow(db, id);
        if (!row) return std::nullopt;
        const QVariant resume = row->value(QStringLiteral("resume_ms"));
        // A NULL position means unknown and gives nullopt, unlike a stored 0, which gives 0 ms.
        if (resume.isNull()) return std::nullopt;
        return std::chrono::milliseconds(resume.toLongLong());
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<std::optional<double>> LocalDatabaseService::getWatchProgressFraction(QString id) {
    auto job = [id](SqliteConnection& db) -> std::optional<double> {
        const auto row = historyRow(db, id);
        if (!row) return std::nullopt;
        // toLongLong turns a NULL column into 0, so a row with an unknown position or duration
        // ends at the check below.
        const double resume = double(row->value(QStringLiteral("resume_ms")).toLongLong());
        const double duration = double(row->value(QStringLiteral("duration_ms")).toLongLong());
        if (duration <= 0 || resume <= 0) return std::nullopt;
        const double fraction = resume / duration;
        if (fraction <= kMinFraction) return std::nullopt;
        // Only the upper bound can take effect: the checks above leave the fraction above 0.02,
        // and a position past the duration still reads as 0.98.
        return std::clamp(fraction, 0.0, kMaxFraction);
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QStringList> LocalDatabaseService::getRecentlyWatched() {
    auto job = [](SqliteConnection& db) {
        QStringList ids;
        const auto rows = db.select(
            QStringLiteral("SELECT channel_id FROM watch_history ORDER BY watched_at DESC LIMIT ?"),
            {kRecentLimit});
        for (const auto& row : rows) ids.append(row.value(QStringLiteral("channel_id")).toString());
        return ids;
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QStringList> LocalDatabaseService::getRecentlyWatchedChannelIds() {
    const QStringList ids = co_await getRecentlyWatched();
    QStringList distinct;
    // Keeps the first, that is most recent, occurrence of each id; the linear search stays cheap
    // for at most 20 ids.
    for (const auto& id : ids)
        if (!distinct.contains(id)) distinct.append(id);
    co_return distinct;
}

QCoro::Task<void> LocalDatabaseService::clearHistoryForCategory(ContentCategory category) {
    const QString section = enumName(category);
    // Matches on the category stored in channels, so history rows whose channel id has no channels
    // row are not removed here.
    auto job = [section](SqliteConnection& db) {
        db.execute(QStringLiteral("DELETE FROM watch_history WHERE channel_id IN "
                                  "(SELECT id FROM channels WHERE category = ?)"),
                   {section});
    };
    co_await run(std::move(job));
}

}  // namespace stellacast
