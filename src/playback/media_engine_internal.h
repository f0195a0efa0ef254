#pragma once

// Shared by the engine's source files only: request bookkeeping and the observed properties.

#include <mpv/client.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

#include "core/utils/error.h"
#include "playback/media_engine.h"

namespace stellacast {

// Answers of asynchronous engine requests, by reply id. A handler gets mpv's error code and,
// for commands, the command's result.
class MpvRequests {
public:
    using Handler = std::function<void(int error, const mpv_node* result)>;
    uint64_t add(Handler handler) {
        const uint64_t id = m_next++;
        m_handlers.insert(id, std::move(handler));
        return id;
    }
    void complete(uint64_t id, int error, const mpv_node* result) {
        auto handler = m_handlers.take(id);
        if (handler) handler(error, result);
    }
    void failAll() {
        const auto handlers = std::exchange(m_handlers, {});
        for (const auto& handler : handlers) handler(MPV_ERROR_UNINITIALIZED, nullptr);
    }

private:
    uint64_t m_next = 1;
    QHash<uint64_t, Handler> m_handlers;
};

namespace engine_detail {

enum ObservedProperty : uint64_t {
    kTrackList = 1,
    kPause,
    kDuration,
    kWidth,
    kHeight,
    kTimePos,
    kPausedForCache,
};

inline const QString kClosedMessage = QStringLiteral("The player was closed.");
inline const QString kReplacedMessage = QStringLiteral("A newer stream replaced this one.");

inline QString describeFailure(const QString& what, int error) {
    if (error == MPV_ERROR_UNINITIALIZED) return kClosedMessage;
    return what + QStringLiteral(": ") + QString::fromUtf8(mpv_error_string(error));
}

inline std::shared_ptr<Completion> startedPromise() {
    auto completion = std::make_shared<Completion>();
    completion->promise.start();
    return completion;
}

inline void fail(Completion& completion, const QString& message) {
    if (completion.promise.future().isFinished()) return;
    completion.failure = message;
    completion.promise.finish();
}

inline void succeed(Completion& completion) {
    if (!completion.promise.future().isFinished()) completion.promise.finish();
}

// Waits for a completion and turns its failure into an Error. (The failure travels beside the
// future rather than as a future exception, which QFuture would report as a cancellation.)
inline QCoro::Task<void> completed(std::shared_ptr<Completion> completion) {
    QFuture<void> done = completion->promise.future();
    co_await done;
    if (completion->failure) throw Error(*completion->failure);
}

}  // namespace engine_detail
}  // namespace stellacast
