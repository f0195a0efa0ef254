#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

#include "data/models/channel.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/channel_page_model.h"

namespace stellacast {

// The seasons and episodes of one series. They are read from the store; a series with none
// stored is fetched once from its source (the Xtream Codes account, or the playlist's cached
// M3U download), stored, and read locally from then on. Choosing an episode plays it with the
// season's episodes as the list the player steps through.
class SeriesDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    // The series in its row form (series_id, title, poster, group_name, playlist_id).
    Q_PROPERTY(QVariantMap series READ seriesMap WRITE setSeries NOTIFY seriesChanged)
    Q_PROPERTY(QString title READ title NOTIFY seriesChanged)
    // One map per season: "season" (the number) and "label".
    Q_PROPERTY(QVariantList seasons READ seasonList NOTIFY contentChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeasonOrNone NOTIFY contentChanged)
    Q_PROPERTY(int selectedSeasonRow READ selectedSeasonRow NOTIFY contentChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY contentChanged)
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // Whether the source can be asked again (the failure was not an empty answer).
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY contentChanged)
    Q_PROPERTY(stellacast::ChannelPageModel* episodes READ episodes CONSTANT)
public:
    explicit SeriesDetailController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    QVariantMap seriesMap() const { return m_series.toRow(); }
    void setSeries(const QVariantMap& series);
    const SeriesItem& series() const { return m_series; }
    QString title() const { return m_series.title; }
    const QList<int>& seasons() const { return m_seasons; }
    QVariantList seasonList() const;
    std::optional<int> selectedSeason() const { return m_selectedSeason; }
    int selectedSeasonOrNone() const { return m_selectedSeason.value_or(-1); }
    int selectedSeasonRow() const;
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    bool canRetry() const { return m_canRetry; }
    ChannelPageModel* episodes() const { return m_episodes; }

    static QString seasonLabel(int season);

    // Reads the seasons (fetching them once when none are stored); the view calls it once.
    Q_INVOKABLE void start() { load(); }
    Q_INVOKABLE void retry() { load(); }
    QCoro::Task<void> load();
    Q_INVOKABLE void chooseSeason(int season) { loadSeason(season); }
    QCoro::Task<void> loadSeason(int season);
    // Plays the episode at this row with the season's episodes as the switching list.
    Q_INVOKABLE void playEpisode(int row) { play(row); }
    QCoro::Task<void> play(int row);
    // Reads the watch progress of the shown episodes again (back from the player).
    Q_INVOKABLE void refreshProgress() { loadProgress(); }
    QCoro::Task<void> loadProgress();

signals:
    void containerChanged();
    void shownChanged();
    void seriesChanged();
    void contentChanged();

private:
    bool alive() const { return m_shown && m_container; }
    // True when it stored fetched episodes; sets the error otherwise.
    QCoro::Task<bool> fetchIfNeeded();
    void showEpisodes(QList<ChannelItem> episodes);

    QPointer<AppContainer> m_container;
    bool m_shown = true;
    SeriesItem m_series;
    QList<int> m_seasons;
    std::optional<int> m_selectedSeason;
    bool m_loading = true;
    QString m_error;
    bool m_canRetry = false;
    ChannelPageModel* m_episodes;
    quint64 m_generation = 0;
};

}  // namespace stellacast
