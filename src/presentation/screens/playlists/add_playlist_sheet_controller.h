#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "core/utils/xtream_link.h"
#include "data/models/playlist.h"

namespace stellacast {

class AppContainer;

// The add/edit sheet of a playlist: the type choice, the fields of each type, the Xtream offer
// for an M3U address that carries an account, the checks before saving and the save itself.
class AddPlaylistSheetController : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed
                   REQUIRED)
    // Empty: a new playlist.
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY changed)
    Q_PROPERTY(bool editing READ isEditing NOTIFY changed)
    Q_PROPERTY(bool xtream READ isXtream WRITE setXtream NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString server MEMBER m_server NOTIFY changed)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool saving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool linkDetected READ linkDetected NOTIFY detectedChanged)
    Q_PROPERTY(QString detectedHost READ detectedHost NOTIFY detectedChanged)
    Q_PROPERTY(QString detectedUser READ detectedUser NOTIFY detectedChanged)
public:
    explicit AddPlaylistSheetController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    bool isEditing() const { return m_edited.has_value(); }
    bool isXtream() const { return m_xtream; }
    // Changing the type also clears the error.
    void setXtream(bool xtream);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString password() const { return m_password; }
    void setPassword(const QString& password) {
        m_password = password;
        emit changed();
    }
    bool isSaving() const { return m_saving; }
    QString error() const { return m_error; }
    bool linkDetected() const { return m_detected.has_value(); }
    QString detectedHost() const { return m_detected ? m_detected->baseUrl : QString(); }
    QString detectedUser() const { return m_detected ? m_detected->username : QString(); }

    // Switches to Xtream with the account found in the M3U address (which stays as typed).
    Q_INVOKABLE void useDetectedAccount();
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveNow();

signals:
    void changed();
    void detectedChanged();
    // Saved: the sheet closes.
    void saved();

private:
    void fillFrom(const Playlist& playlist);

    QPointer<AppContainer> m_container;
    QString m_playlistId;
    std::optional<Playlist> m_edited;
    bool m_xtream = false;
    QString m_name, m_url, m_server, m_username, m_password;
    bool m_saving = false;
    QString m_error;
    std::optional<XtreamCredentials> m_detected;
};

}  // namespace stellacast
