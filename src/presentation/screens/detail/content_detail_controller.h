#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <optional>

#include "data/models/channel.h"
#include "data/models/content_details.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

// The detail page of one movie, episode or series: the texts it was opened with, the details
// loaded once from the source (none for entries without any, such as M3U ones), the primary
// action (play, or the seasons of a series), the trailer and the favorite star.
class ContentDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    // What the page opens with: a movie or episode ("entry", "entries": the list it was picked
    // from) or a series ("series", in its row form).
    Q_PROPERTY(QVariantMap entry WRITE setEntry READ entryMap NOTIFY subjectChanged)
    Q_PROPERTY(QVariantList entries WRITE setEntries READ entriesList NOTIFY subjectChanged)
    Q_PROPERTY(QVariantMap series WRITE setSeries READ seriesMap NOTIFY subjectChanged)
    Q_PROPERTY(QString title READ title NOTIFY subjectChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY subjectChanged)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY detailsChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY subjectChanged)
    Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY subjectChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY detailsChanged)
    Q_PROPERTY(QString year READ year NOTIFY detailsChanged)
    Q_PROPERTY(QString genre READ genre NOTIFY detailsChanged)
    Q_PROPERTY(bool hasRating READ hasRating NOTIFY detailsChanged)
    Q_PROPERTY(int filledStars READ filledStars NOTIFY detailsChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY detailsChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY detailsChanged)
    Q_PROPERTY(QString dateAdded READ dateAdded NOTIFY detailsChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY detailsChanged)
    // One map per cast member: "name" and "initials".
    Q_PROPERTY(QVariantList cast READ cast NOTIFY detailsChanged)
    Q_PROPERTY(bool hasTrailer READ hasTrailer NOTIFY detailsChanged)
    Q_PROPERTY(bool hasFavoriteKey READ hasFavoriteKey NOTIFY subjectChanged)
    Q_PROPERTY(bool favorite READ isFavorite NOTIFY favoriteChanged)
public:
    using DetailsLoader = std::function<QCoro::Task<std::optional<ContentDetails>>()>;
    // Opens an address in the system's browser; false when nothing can open it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit ContentDetailController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    void setEntry(const QVariantMap& entry);
    void setEntries(const QVariantList& entries);
    void setSeries(const QVariantMap& series);
    QVariantMap entryMap() const;
    QVariantList entriesList() const { return m_entryMaps; }
    QVariantMap seriesMap() const;

    QString title() const;
    QString poster() const;
    QString backdrop() const;
    QString actionLabel() const;
    QString actionIcon() const;
    bool isLoading() const { return m_loading; }
    QString year() const;
    QString genre() const;
    bool hasRating() const;
    int filledStars() const;
    QString ratingText() const;
    QString duration() const;
    QString dateAdded() const;
    QString plot() const;
    QVariantList cast() const;
    bool hasTrailer() const;
    bool hasFavoriteKey() const { return !favoriteKey().isEmpty(); }
    bool isFavorite() const { return m_favorite; }
    const std::optional<ContentDetails>& details() const { return m_details; }
    // The id stored in the favorites table: the entry's id, or the series id.
    QString favoriteKey() const;

    // Replaces the source lookup (tests inject slow or failing loaders).
    void setDetailsLoader(DetailsLoader loader) { m_loader = std::move(loader); }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // Loads the details and the favorite state, both at once; the view calls it once.
    Q_INVOKABLE void start();
    QCoro::Task<void> loadDetails();
    QCoro::Task<void> loadFavoriteState();
    // "Watch Now" plays the entry; "View Seasons" opens the series' seasons.
    Q_INVOKABLE void runAction() { act(); }
    QCoro::Task<void> act();
    Q_INVOKABLE void openTrailer();
    Q_INVOKABLE void toggleFavorite() { flipFavorite(); }
    QCoro::Task<void> flipFavorite();

    // The first four characters of a release date; a shorter text whole.
    static QString yearOf(const QString& date);
    // The first letters of the first two words, upper-cased; "?" for a blank name.
    static QString initialsOf(const QString& name);
    static int starsFor(double rating);
    // The address a trailer value opens: itself when it starts with "http", else the video
    // site's watch page of that id; none when it does not parse.
    static std::optional<QUrl> trailerAddress(const QString& value, const QString& siteBase);

signals:
    void containerChanged();
    void shownChanged();
    void subjectChanged();
    void detailsChanged();
    void favoriteChanged();

private:
    bool alive() const { return m_shown && m_container; }
    bool isSeries() const;
    DetailsLoader sourceLoader() const;

    QPointer<AppContainer> m_container;
    bool m_shown = true;
    bool m_started = false;
    std::optional<ChannelItem> m_entry;
    QList<ChannelItem> m_entries;
    QVariantList m_entryMaps;
    std::optional<SeriesItem> m_series;
    DetailsLoader m_loader;
    UrlOpener m_opener;
    std::optional<ContentDetails> m_details;
    bool m_loading = true;
    bool m_favorite = false;
};

}  // namespace stellacast
