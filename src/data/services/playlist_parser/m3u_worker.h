#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

#include "core/network/content_decoder.h"
#include "core/network/source_http_client.h"
#include "data/services/playlist_parser/line_splitter.h"
#include "data/services/playlist_parser/m3u_limits.h"
#include "data/services/playlist_parser/m3u_line_parser.h"
#include "data/services/playlist_parser/m3u_message_queue.h"

class QNetworkReply;

namespace stellacast {

// What one parse works on. The url is an http(s) address, or a local file path when the source
// is a file (which skips the download). An empty cache path writes no cache file.
struct M3uParseParams {
    QString url;
    QString playlistId;
    QString cachePath;
    M3uLimits limits = M3uLimits::defaults();
};

enum class M3uSourceKind { http, file };

// The parse of one playlist on its own thread: downloads (or reads) the body, writes it to the
// cache file as it passes, splits, decodes and parses its lines and pushes the records into the
// queue. It stops producing while the queue is full and goes on when resume() is called.
// Created on the event loop and moved to its thread; start() and resume() run there.
class M3uWorker : public QObject {
    Q_OBJECT
public:
    M3uWorker(M3uSourceKind kind, M3uParseParams params, SourceHttpSettings http,
              std::shared_ptr<M3uMessageQueue> queue, std::shared_ptr<std::atomic_bool> cancelled);
    ~M3uWorker() override;

    // Workers alive in the process, for checks that no parse leaves one behind.
    static int liveCount();

    void start();
    void resume();

signals:
    // Messages wait in the queue for the event loop, which asked to be woken.
    void posted();

private:
    void pumpReply();
    void pumpFile();
    void onReplyFinished();
    bool startBody();
    // Writes decoded body bytes to the cache and the line splitter; fails with Error.
    void consume(const char* data, qsizetype size);
    // Fails with Error when the cache file would leave less free disk space than the reserve.
    void checkDiskSpace(qint64 needed) const;
    // Passes raw body bytes through the decoder; false (and the failure sent) on error.
    bool feed(const char* data, qsizetype size);
    void endOfBody();
    // Sends one batch of the parser, unless it would cross the record limit (fails with Error).
    void sendBatch(QList<ChannelItem> batch);
    // Queues a message; after a batch, waits while the queue is full. False when the parse has
    // ended or was cancelled meanwhile.
    bool send(M3uMessage message);
    // Wakes the event loop when it waits and anything is queued.
    void wakeForQueued();
    void fail(const QString& text);
    bool cancelled() const { return m_cancelled->load(std::memory_order_relaxed); }

    M3uSourceKind m_kind;
    M3uParseParams m_params;
    SourceHttpSettings m_http;
    std::shared_ptr<M3uMessageQueue> m_queue;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    M3uLineParser m_parser;
    LineSplitter m_splitter;
    QByteArray m_buffer;
    QFile m_cache;
    QFile m_source;
    std::unique_ptr<ContentDecoder> m_decoder;
    SourceHttpClient* m_client = nullptr;
    QPointer<QNetworkReply> m_reply;
    qint64 m_receivedBytes = 0;  // body bytes as sent, before decoding
    qint64 m_unpackedBytes = 0;  // body bytes after decoding
    qint64 m_cacheCheckedAt = 0;
    qint64 m_sentRecords = 0;  // unpacked bytes when the free space was last checked
    bool m_bodyStarted = false;
    bool m_replyFinished = false;
    bool m_paused = false;
    bool m_stopped = false;  // done or failed: nothing more is sent
};

}  // namespace stellacast
