#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

namespace stellacast::demo {

// The request's path and query with every credential replaced by "***": the username and
// password of stream addresses (/live/USER/PASS/...) and the "username" and "password" query
// values. Nothing else is changed.
QString maskedPath(const QUrl& url);

// One log line: method, masked path, answer status and User-Agent; written to stdout at once.
void logRequest(const QByteArray& method, const QUrl& url, int status, const QByteArray& userAgent);

}  // namespace stellacast::demo
