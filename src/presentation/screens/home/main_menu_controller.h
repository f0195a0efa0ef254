#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <array>
#include <functional>
#include <optional>

namespace stellacast {

class AppContainer;
class PlaylistsNotifier;

// The home screen in all three layouts: its menu entries and what they do, the reload, the
// exit, the dashboard's category counts and the first Xtream account's expiry date.
class MainMenuController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged)
    // False while another screen covers the home screen or after it has closed.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    // The eight entries of the classic and rail layouts: maps with "key", "icon" and "label".
    Q_PROPERTY(QVariantList actions READ actions CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool expiryLoading READ isExpiryLoading NOTIFY expiryChanged)
    Q_PROPERTY(QString expiryLine READ expiryLine NOTIFY expiryChanged)
    Q_PROPERTY(QString expiryPill READ expiryPill NOTIFY expiryChanged)
    // The dashboard sets this while it shows the counts; they are read only then.
    Q_PROPERTY(bool countsWanted READ countsWanted WRITE setCountsWanted NOTIFY countsChanged)
    Q_PROPERTY(int liveCount READ liveCount NOTIFY countsChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY countsChanged)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY countsChanged)
public:
    explicit MainMenuController(QObject* parent = nullptr);
    ~MainMenuController() override;

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    static QVariantList actions();
    QString versionText() const;
    bool isExpiryLoading() const { return m_expiryLoading; }
    std::optional<QDate> expiry() const { return m_expiry; }
    QString expiryLine() const;
    QString expiryPill() const;
    bool countsWanted() const { return m_countsWanted; }
    void setCountsWanted(bool wanted);
    int liveCount() const { return m_counts[0]; }
    int movieCount() const { return m_counts[1]; }
    int seriesCount() const { return m_counts[2]; }

    // Runs one menu entry by its key: "live", "movie", "series", "sports", "playlists",
    // "settings", "reload", "exit".
    Q_INVOKABLE void activate(const QString& key);
    // Sizes of the classic layout (ClassicHomeMetrics as a map) and the dashboard's scale.
    Q_INVOKABLE QVariantMap classicMetrics(qreal windowHeight, qreal width, qreal height) const;
    Q_INVOKABLE qreal dashboardScale(qreal width, qreal height) const;

    QCoro::Task<void> reloadSelectedPlaylist();
    QCoro::Task<void> confirmExit();
    QCoro::Task<void> loadCounts();
    QCoro::Task<void> loadExpiry();
    // What ending the process does; tests replace it.
    void setExitFunction(std::function<void()> exitApp) { m_exitApp = std::move(exitApp); }

signals:
    void containerChanged();
    void shownChanged();
    // A browse section chosen: "live", "movie" or "series"; the shell opens it.
    void openSection(const QString& category);
    void expiryChanged();
    void countsChanged();

private:
    bool stillShown(quint64 visit) const { return m_shown && m_visit == visit && m_container; }
    void watchPlaylists();
    void exitApp();

    QPointer<AppContainer> m_container;
    QPointer<PlaylistsNotifier> m_watched;
    bool m_shown = true;
    quint64 m_visit = 0;  // grows each time the home screen stops being shown

    bool m_expiryLoading = false;
    std::optional<QDate> m_expiry;
    std::optional<QString> m_expiryFor;  // the playlist the value belongs to ("" for none)
    quint64 m_expiryGeneration = 0;

    bool m_countsWanted = false;
    std::array<int, 3> m_counts{0, 0, 0};  // live, movie, series
    quint64 m_countsGeneration = 0;
    std::function<void()> m_exitApp;
};

}  // namespace stellacast
