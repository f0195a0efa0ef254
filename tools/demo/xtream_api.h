#pragma once

#include <QByteArray>
#include <QString>

class QUrlQuery;

namespace stellacast::demo {

class DemoCatalogue;

// The account the demo's player API accepts.
struct DemoAccount {
    QString username;
    QString password;
    bool accepts(const QString& user, const QString& pass) const {
        return user == username && pass == password;
    }
};

// Answers "/player_api.php" requests: the login check without "action", and the category,
// stream, series, details and guide actions, all as JSON.
class XtreamApi {
public:
    XtreamApi(const DemoCatalogue& catalogue, DemoAccount account, QString base, qint64 startedSecs,
              quint16 port);

    // The JSON body for one request; nowSecs places the guide in time.
    QByteArray answer(const QUrlQuery& query, qint64 nowSecs) const;

private:
    QByteArray login(qint64 nowSecs) const;
    QByteArray action(const QString& name, const QUrlQuery& query, qint64 nowSecs) const;

    const DemoCatalogue& m_catalogue;
    DemoAccount m_account;
    QString m_base;
    qint64 m_expirySecs;
    qint64 m_createdSecs;
    quint16 m_port;
};

}  // namespace stellacast::demo
