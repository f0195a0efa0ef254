// Loading an entry, the resume question and the watch history of a player session.
#include <QScopeGuard>
#include <cstdio>

#include "core/utils/error.h"
#include "core/utils/error_sanitizer.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "playback/engine_presets.h"
#include "presentation/screens/player/player_session.h"
#include "presentation/services/dialogs.h"

namespace stellacast {
namespace {

const QString kNoStreamUrl = QStringLiteral("This item has no resolvable stream URL yet.");
const QString kLoadFailedPrefix = QStringLiteral("Failed to load stream: ");
const QString kNoEngine = QStringLiteral("The player is not available.");

}  // namespace

QCoro::Task<void> PlayerSession::load(ChannelItem item) {
    QPointer<PlayerSession> self(this);
    ++m_runningLoads;
    const auto ended = qScopeGuard([self] {
        if (self) --self->m_runningLoads;
    });
    const int generation = ++m_loadGeneration;
    // Whether this load still counts: its session is shown and no newer load has begun.
    const auto current = [&self, generation] {
        return self && self->m_shown && self->m_loadGeneration == generation;
    };
    if (!current()) co_return;

    m_loading = true;
    m_error.clear();
    m_subtitleTrack = QStringLiteral("no");
    m_audioTrack = QStringLiteral("auto");
    Q_EMIT changed();
    // Whatever this load finds, an older load no longer waits for its stream.
    const auto stopOpening = [this] {
        m_opening = false;
        updateStallWatch();
    };
    stopOpening();

    if (item.streamUrl.isEmpty()) {
        m_loading = false;
        m_error = kNoStreamUrl;
        Q_EMIT changed();
        co_return;
    }

    try {
        QString id = item.id;
        std::optional<std::chrono::milliseconds> position =
            co_await m_services.database->getResumePosition(std::move(id));
        if (!current()) co_return;

        if (item.category != ContentCategory::live && position &&
            *position > kResumeQuestionAbove) {
            ChannelItem asked = item;
            const bool resume = co_await confirmContinueWatching(std::move(asked), *position);
            if (!current()) co_return;
            if (!resume) position = std::chrono::milliseconds(0);
        }

        // The engine's owner may have let go of a borrowed engine meanwhile.
        if (!m_engine) throw Error(kNoEngine);
        applyScaling();

        if (m_ownsPlayer) {
            QString name = QStringLiteral("stream-lavf-o");
            QString options = fullPlayerStreamOptions(item.streamUrl);
            co_await m_engine->setEngineProperty(std::move(name), std::move(options));
            if (!current()) co_return;
        }

        QString url = item.streamUrl;
        QHash<QString, QString> headers = fullPlayerHeaders();
        if (!m_engine) throw Error(kNoEngine);
        m_opening = true;
        updateStallWatch();
        co_await m_engine->open(std::move(url), std::move(headers));
        if (!current()) co_return;

        // Live entries are never asked, but one watched before reopens where it was left.
        if (position && *position > std::chrono::milliseconds(0)) {
            if (!m_engine) throw Error(kNoEngine);
            co_await m_engine->seek(*position);
            if (!current()) co_return;
        }

        m_current = item;
        m_loading = false;
        stopOpening();
        Q_EMIT changed();
        // The stream plays: a failed history write is reported on stderr, never shown.
        touchWatched(item.id);
    } catch (const std::exception& failure) {
        if (!current()) co_return;
        m_loading = false;
        m_error = kLoadFailedPrefix + sanitizeErrorMessage(QString::fromUtf8(failure.what()));
        stopOpening();
        Q_EMIT changed();
    }
}

QCoro::Task<bool> PlayerSession::confirmContinueWatching(ChannelItem item,
                                                         std::chrono::milliseconds position) {
    Dialogs::Confirmation question;
    question.title = QStringLiteral("Continue watching?");
    question.message = item.seriesTitle.value_or(item.name) +
                       QStringLiteral(" — you left off at ") + formatDuration(position) +
                       QStringLiteral(".");
    question.confirmLabel = QStringLiteral("Resume");
    question.cancelLabel = QStringLiteral("Start Over");
    question.dismissible = false;
    Dialogs* dialogs = m_services.dialogs;
    if (!dialogs) co_return false;  // the window has gone: as if dismissed
    co_return co_await dialogs->confirm(std::move(question));
}

void PlayerSession::applyScaling() {
    const bool sharp = m_services.preferences->sharpVideoScaling();
    const auto both = [sharp](const char* on, const char* off) {
        return QString::fromLatin1(sharp ? on : off);
    };
    m_engine->issueEngineProperty(QStringLiteral("scale"), both("ewa_lanczossharp", "bilinear"));
    m_engine->issueEngineProperty(QStringLiteral("cscale"), both("ewa_lanczossharp", "bilinear"));
    m_engine->issueEngineProperty(QStringLiteral("dscale"), both("mitchell", "bilinear"));
    m_engine->issueEngineProperty(QStringLiteral("correct-downscaling"), both("yes", "no"));
    m_engine->issueEngineProperty(QStringLiteral("sigmoid-upscaling"), both("yes", "no"));
}

void PlayerSession::persistProgress(std::chrono::milliseconds position) {
    const QDateTime now = m_clock();
    if (m_lastProgressSave.msecsTo(now) < kProgressInterval.count()) return;
    m_lastProgressSave = now;
    if (position <= std::chrono::milliseconds(0)) return;
    m_savedPosition = position;
    QString id = m_current.id;
    writeHistory(m_services.database->markWatched(std::move(id), m_duration, position));
}

// Progress is saved at most every 5 s while playing; what came after the last save is saved
// when the player closes, so an entry closed right after a skip reopens where it was left.
void PlayerSession::saveFinalProgress() {
    if (m_loading || !m_services.database || m_current.id.isEmpty()) return;
    if (m_position <= std::chrono::milliseconds(0) || m_savedPosition == m_position) return;
    m_savedPosition = m_position;
    QString id = m_current.id;
    writeHistory(m_services.database->markWatched(std::move(id), m_duration, m_position));
}

void PlayerSession::touchWatched(const QString& id) {
    QString watched = id;
    writeHistory(m_services.database->touchWatchedAt(std::move(watched)));
}

// History writes run on their own, and may end after the session; a failure there is no
// reason to interrupt playback.
QCoro::Task<void> PlayerSession::writeHistory(QCoro::Task<void> write) {
    QPointer<PlayerSession> self(this);
    ++m_historyWritesInFlight;
    bool written = true;
    try {
        co_await write;
    } catch (const std::exception& failure) {
        written = false;
        std::fprintf(stderr, "player: saving the watch history failed: %s\n", failure.what());
    }
    if (!self) co_return;
    --m_historyWritesInFlight;
    Q_EMIT historyWriteEnded(written);
}

}  // namespace stellacast
