#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

#include "data/services/xtream/xtream_body.h"

class QUrl;

namespace stellacast {

class SourceHttpClient;

// One GET to an Xtream Codes server within an overall time limit (on top of the client's own
// connect and receive limits). Answers the whole body as it arrived, still encoded: the worker
// that parses it also decodes it (parseJson).
// Fails with Error for a refused connection, a failed lookup, an error status, a time-out or a
// body over the size cap; the message never contains the request address, which carries the
// account's password. A limit of zero means no overall limit.
QCoro::Task<XtreamBody> fetchXtreamBody(SourceHttpClient* client, QUrl url,
                                        std::chrono::milliseconds limit);

}  // namespace stellacast
