#pragma once

#include <QObject>
#include <QString>

#include "presentation/screens/browse/channel_page_model.h"

namespace stellacast {

// A page model that starts over only when the key of what it shows changes (another query,
// selection, order or reload count), so redrawing the same state keeps its pages; and the last
// failure of its reads, cleared by each new start.
class KeyedPages : public QObject {
    Q_OBJECT
public:
    explicit KeyedPages(ChannelPageModel* model, QObject* parent = nullptr);

    ChannelPageModel* model() const { return m_model; }
    const QString& error() const { return m_error; }

    // Starts the model over with reader unless it already shows key; true when it started.
    bool show(const QString& key, ChannelPageModel::PageReader reader);
    // The next show() starts over, whatever its key (the model was out of sight).
    void forget() { m_key.clear(); }

signals:
    void errorChanged();

private:
    void setError(const QString& message);

    ChannelPageModel* m_model;
    QString m_key;
    QString m_error;
};

}  // namespace stellacast
