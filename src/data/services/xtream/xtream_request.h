#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <chrono>

class QUrl;

namespace stellacast {

class SourceHttpClient;

// One GET to an Xtream Codes server within an overall time limit (on top of the client's own
// connect and receive limits). Answers the whole body with any gzip or deflate encoding undone.
// Fails with Error for a refused connection, a failed lookup, an error status, a time-out or a
// body over the size cap; the message never contains the request address, which carries the
// account's password. A limit of zero means no overall limit.
QCoro::Task<QByteArray> fetchXtreamBody(SourceHttpClient* client, QUrl url,
                                        std::chrono::milliseconds limit);

}  // namespace stellacast
