/*
 * Backs the playlist add/edit sheet. setContainer and setPlaylistId fill the fields from a stored
 * playlist once both are known, and setUrl keeps the detected Xtream account in step with the
 * typed address. saveNow checks the trimmed fields, calls the playlists notifier and closes the
 * sheet. The loaded playlist is kept in m_edited, which marks editing and chooses between the
 * update and add calls, and m_saving blocks a second save while one runs.
 */
#include "presentation/screens/playlists/add_playlist_sheet_controller.h"

#include "core/utils/error.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/services/sheets.h"

namespace stellacast {

namespace {

// Strips one leading "Exception: " from an error message; other text is returned as is.
QString withoutExceptionPrefix(QString message) {
    static const QString prefix = QStringLiteral("Exception: ");
    if (message.startsWith(prefix)) message.remove(0, prefix.size());
    return message;
}

}  // namespace

AddPlaylistSheetController::AddPlaylistSheetController(QObject* parent) : QObject(parent) {}

void AddPlaylistSheetController::setContainer(AppContainer* container) {
    if (m_container == container) return;
    m_container = container;
    // Reruns the lookup, so an id set before the container still fills the fields.
    setPlaylistId(m_playlistId);
    emit changed();
}

void AddPlaylistSheetController::setPlaylistId(const QString& id) {
    m_playlistId = id;
    // Fills only the first time: once a playlist is loaded, later id or container changes leave
    // the typed fields alone.
    if (!m_edited && m_container && !id.isEmpty())
        if (const std::optional<Playlist> found = m_container->playlistById(id)) fillFrom(*found);
    emit changed();
}

void AddPlaylistSheetController::fillFrom(const Playlist& playlist) {
    m_edited = playlist;
    m_xtream = playlist.type == PlaylistType::xtream;
    m_name = playlist.name;
    m_url = playlist.m3uUrl.value_or(QString());
    m_server = playlist.xtreamHost.value_or(QString());
    m_username = playlist.xtreamUsername.value_or(QString());
    m_password = playlist.xtreamPassword.value_or(QString());
    // m_url already holds the address, so setUrl only recomputes the detected account and emits
    // detectedChanged if it differs.
    setUrl(m_url);
}

void AddPlaylistSheetController::setXtream(bool xtream) {
    if (m_xtream == xtream) return;
    m_xtream = xtream;
    m_error.clear();
    emit changed();
}

void AddPlaylistSheetController::setUrl(const QString& url) {
    if (url != m_url) {
        m_url = url;
        emit changed();
    }
    // The offer is rebuilt only when what it shows changes.
    const std::optional<XtreamCredentials> found = tryExtractXtreamCredentials(url);
    // Compares the optional credentials, so a retyped address with the same account, or two
    // addresses without one, sends no signal.
    if (found == m_detected) return;
    m_detected = found;
    emit detectedChanged();
}

void AddPlaylistSheetController::useDetectedAccount() {
    if (!m_detected) return;
    m_server = m_detected->baseUrl;
    m_username = m_detected->username;
    m_password = m_detected->password;
    m_xtream = true;
    m_error.clear();
    emit changed();
}

void AddPlaylistSheetController::save() {
    // The returned task is dropped; QML learns the outcome through changed and saved.
    saveNow();
}

QCoro::Task<bool> AddPlaylistSheetController::saveNow() {
    if (m_saving || !m_container) co_return false;
    const QString trimmedName = m_name.trimmed();
    // A blank name is replaced by a generated one rather than refused.
    const QString name = trimmedName.isEmpty() ? randomPlaylistName() : trimmedName;
    const QString url = m_url.trimmed();
    const QString server = m_server.trimmed();
    const QString username = m_username.trimmed();
    const QString password = m_password.trimmed();
    QString problem;
    // Only the fields of the chosen type are checked; the Xtream password may be empty.
    if (!m_xtream) {
        if (url.isEmpty())
            problem = QStringLiteral("Please enter the M3U URL");
        else if (!url.startsWith(QLatin1String("http://")) &&
                 !url.startsWith(QLatin1String("https://")))
            problem = QStringLiteral("URL must start with http:// or https://");
    } else if (server.isEmpty() || username.isEmpty()) {
        problem = QStringLiteral("Server URL and username are required");
    }
    if (!problem.isEmpty()) {
        m_error = problem;
        emit changed();
        co_return false;
    }
    m_saving = true;
    m_error.clear();
    emit changed();

    QPointer<AddPlaylistSheetController> self(this);
    QPointer<PlaylistsNotifier> notifier = m_container->playlists();
    QString failure;
    // An edit may change the type; the manager's edits keep the type they are given.
    std::optional<Playlist> edited = m_edited;
    // The type is set on a copy, so m_edited stays as loaded if the save fails.
    if (edited) edited->type = m_xtream ? PlaylistType::xtream : PlaylistType::m3u;
    try {
        if (edited && m_xtream)
            co_await notifier->updateXtream(*edited, name, server, username, password);
        else if (edited)
            co_await notifier->updateM3u(*edited, name, url);
        else if (m_xtream)
            co_await notifier->addXtream(name, server, username, password);
        else
            co_await notifier->addM3u(name, url);
    } catch (const Error& e) {
        failure = withoutExceptionPrefix(e.message());
    }
    // The controller was destroyed while waiting: only the result is returned and no member is
    // touched.
    if (!self) co_return failure.isEmpty();
    // A failure clears m_saving so the user can try again; on success m_saving stays set while the
    // sheet closes.
    if (!failure.isEmpty()) {
        m_saving = false;
        m_error = failure;
        emit changed();
        co_return false;
    }
    emit saved();
    if (m_container && m_container->sheets()) m_container->sheets()->close(true);
    co_return true;
}

}  // namespace stellacast
