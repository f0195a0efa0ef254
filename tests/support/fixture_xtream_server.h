#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrlQuery>

#include "fixture_http_server.h"

namespace stellacast::test {

// An Xtream Codes server on 127.0.0.1: "/player_api.php" answers per "action" (the login check
// has none) with whatever a test sets: JSON, raw text, a status, a delay, gzip. Unset actions
// answer "[]"; the login answers a valid "user_info" until a test changes it.
class FixtureXtreamServer {
public:
    FixtureXtreamServer();

    // "http://127.0.0.1:<port>", the account's host.
    QString host() const;
    // action "" is the login check (and the expiry request).
    void setAnswer(const QString& action, FixtureResponse response);
    void setJson(const QString& action, const QByteArray& json, int status = 200);
    // Answers with a sample file from tests/support/fixtures/xtream.
    void setSample(const QString& action, const QString& fileName);
    // Every action answers with its sample file: a small but realistic account.
    void useSamples();

    // The query of every request to the player API, in arrival order.
    QList<QUrlQuery> apiRequests() const;
    // How many requests carried this action ("" counts login checks).
    int count(const QString& action) const;
    FixtureHttpServer& http() { return m_http; }

private:
    FixtureHttpServer m_http;
    mutable QMutex m_mutex;
    QHash<QString, FixtureResponse> m_answers;
};

// The bytes of a sample answer in tests/support/fixtures/xtream.
QByteArray xtreamSample(const QString& fileName);

}  // namespace stellacast::test
