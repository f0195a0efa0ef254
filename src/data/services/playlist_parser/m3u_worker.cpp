#include "data/services/playlist_parser/m3u_worker.h"

#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QStorageInfo>

#include "build_settings.h"
#include "core/utils/error.h"

namespace stellacast {

namespace {

std::atomic_int g_liveWorkers{0};

constexpr qsizetype kReadChunk = 256 * 1024;
// What the network layer may buffer ahead of the parse while it waits for the event loop.
constexpr qint64 kReplyBufferBytes = 1024 * 1024;
// How often, in cache bytes written, the free disk space is looked at again.
constexpr qint64 kDiskCheckEvery = 8 * 1024 * 1024;
constexpr qint64 kMiB = 1024 * 1024;

}  // namespace

M3uLimits M3uLimits::defaults() {
    return {build::kMaxPlaylistBytes, build::kMaxPlaylistEntries, 128 * kMiB};
}

M3uWorker::M3uWorker(M3uSourceKind kind, M3uParseParams params, SourceHttpSettings http,
                     std::shared_ptr<M3uMessageQueue> queue,
                     std::shared_ptr<std::atomic_bool> cancelled)
    : m_kind(kind),
      m_params(std::move(params)),
      m_http(http),
      m_queue(std::move(queue)),
      m_cancelled(std::move(cancelled)),
      m_parser(m_params.playlistId,
               [this](QList<ChannelItem> batch) { sendBatch(std::move(batch)); }),
      m_splitter([this](QStringView line) { m_parser.parseLine(line); }),
      m_buffer(kReadChunk, Qt::Uninitialized) {
    ++g_liveWorkers;
}

M3uWorker::~M3uWorker() {
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->error() == QNetworkReply::NoError) m_reply->abort();
        delete m_reply;
    }
    --g_liveWorkers;
}

int M3uWorker::liveCount() {
    return g_liveWorkers.load();
}

void M3uWorker::start() {
    if (m_kind == M3uSourceKind::file) {
        m_source.setFileName(m_params.url);
        if (!m_source.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Cannot open %1: %2").arg(m_params.url, m_source.errorString()));
            return;
        }
        if (!startBody()) return;
        pumpFile();
        return;
    }
    m_client = new SourceHttpClient(m_http, this);
    m_reply = m_client->get(QUrl(m_params.url));
    m_reply->setReadBufferSize(kReplyBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &M3uWorker::pumpReply);
    connect(m_reply, &QNetworkReply::finished, this, &M3uWorker::onReplyFinished);
}

void M3uWorker::resume() {
    m_paused = false;
    if (m_kind == M3uSourceKind::file)
        pumpFile();
    else
        pumpReply();
}

bool M3uWorker::startBody() {
    if (m_bodyStarted) return true;
    try {
        QByteArray encoding;
        if (m_reply) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid() && status.toInt() >= 400)
                throw Error(QStringLiteral("HTTP %1").arg(status.toInt()));
            encoding = m_reply->rawHeader("Content-Encoding");
        }
        m_decoder = std::make_unique<ContentDecoder>(
            encoding, [this](const char* data, qsizetype size) { consume(data, size); });
        m_bodyStarted = true;
        if (!m_params.cachePath.isEmpty()) {
            // A plain body announces its size; a compressed one is checked as it unpacks.
            const qint64 announced =
                m_reply && encoding.isEmpty()
                    ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                    : 0;
            checkDiskSpace(std::min(announced, m_params.limits.maxUnpackedBytes));
            m_cache.setFileName(m_params.cachePath);
            // The body holds stream addresses with their credentials: owner only, also for a
            // file an earlier version left readable by others.
            constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            if (!m_cache.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) ||
                !m_cache.setPermissions(kOwnerOnly))
                throw Error(QStringLiteral("Cannot write the playlist cache %1: %2")
                                .arg(m_params.cachePath, m_cache.errorString()));
        }
    } catch (const Error& error) {
        fail(error.message());
        return false;
    }
    return true;
}

void M3uWorker::checkDiskSpace(qint64 needed) const {
    QStorageInfo storage(QFileInfo(m_params.cachePath).absolutePath());
    if (!storage.isValid()) return;
    const qint64 free = storage.bytesAvailable();
    if (free >= 0 && free - needed < m_params.limits.diskReserveBytes)
        throw Error(QStringLiteral("Not enough disk space to keep the playlist (%1 MB free).")
                        .arg(free / kMiB));
}

void M3uWorker::consume(const char* data, qsizetype size) {
    m_unpackedBytes += size;
    if (m_unpackedBytes > m_params.limits.maxUnpackedBytes)
        throw Error(QStringLiteral("The playlist is larger than %1 MB once unpacked; loading "
                                   "stopped.")
                        .arg(m_params.limits.maxUnpackedBytes / kMiB));
    if (m_cache.isOpen()) {
        if (m_unpackedBytes - m_cacheCheckedAt >= kDiskCheckEvery) {
            m_cacheCheckedAt = m_unpackedBytes;
            checkDiskSpace(0);
        }
        if (m_cache.write(data, size) != size)
            throw Error(QStringLiteral("Cannot write the playlist cache %1: %2")
                            .arg(m_params.cachePath, m_cache.errorString()));
    }
    m_splitter.feed(data, size);
}

void M3uWorker::sendBatch(QList<ChannelItem> batch) {
    // A batch that would cross the limit is not sent: the load keeps what came before it.
    m_sentRecords += batch.size();
    if (m_sentRecords > m_params.limits.maxRecords)
        throw Error(QStringLiteral("The playlist has more than %1 entries; loading stopped.")
                        .arg(QLocale(QLocale::English).toString(m_params.limits.maxRecords)));
    if (!send(M3uMessage::batch(std::move(batch))))
        throw Error(QStringLiteral("The load was stopped."));  // cancelled while it waited
}

bool M3uWorker::feed(const char* data, qsizetype size) {
    try {
        m_decoder->feed(data, size);
    } catch (const Error& error) {
        fail(error.message());
        return false;
    }
    return true;
}

void M3uWorker::pumpReply() {
    if (m_stopped || m_paused || !m_reply) return;
    if (!startBody()) return;
    while (!cancelled()) {
        if (m_queue->pauseIfFull()) {
            m_paused = true;
            return;
        }
        const qint64 read = m_reply->read(m_buffer.data(), m_buffer.size());
        if (read <= 0) {
            wakeForQueued();  // the network has nothing more for now
            break;
        }
        m_receivedBytes += read;
        m_queue->noteSourceAlive();  // a trickling source is slow, not silent
        if (!feed(m_buffer.constData(), read)) return;
    }
    if (!m_replyFinished || m_reply->bytesAvailable() > 0 || cancelled()) return;
    // The network layer may report a connection that closed early as a complete answer; a body
    // shorter than its announced length is a failed download, not a shorter playlist.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && m_receivedBytes < length.toLongLong()) {
        fail(QStringLiteral("The download ended early (%1 of %2 bytes).")
                 .arg(m_receivedBytes)
                 .arg(length.toLongLong()));
        return;
    }
    endOfBody();
}

void M3uWorker::onReplyFinished() {
    if (m_stopped) return;
    if (m_reply->error() != QNetworkReply::NoError) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!m_bodyStarted && status.isValid() && status.toInt() >= 400)
            fail(QStringLiteral("HTTP %1").arg(status.toInt()));
        else
            fail(SourceHttpClient::failureText(m_reply));
        return;
    }
    m_replyFinished = true;
    pumpReply();
}

void M3uWorker::pumpFile() {
    while (!m_stopped && !cancelled()) {
        if (m_queue->pauseIfFull()) {
            m_paused = true;
            return;
        }
        const qint64 read = m_source.read(m_buffer.data(), m_buffer.size());
        if (read < 0) {
            fail(QStringLiteral("Cannot read %1: %2").arg(m_params.url, m_source.errorString()));
            return;
        }
        if (read == 0) {
            endOfBody();
            return;
        }
        if (!feed(m_buffer.constData(), read)) return;
    }
}

void M3uWorker::endOfBody() {
    try {
        m_decoder->finish();
        m_splitter.finish();
        m_parser.flush();
    } catch (const Error& error) {
        fail(error.message());
        return;
    }
    if (m_cache.isOpen()) {
        if (!m_cache.flush()) {
            fail(QStringLiteral("Cannot write the playlist cache %1: %2")
                     .arg(m_params.cachePath, m_cache.errorString()));
            return;
        }
        m_cache.close();
    }
    if (!m_parser.headerSeen()) {
        fail(QStringLiteral("Not a valid M3U playlist."));
        return;
    }
    try {
        m_parser.sendSeriesRows();
    } catch (const Error& error) {
        fail(error.message());
        return;
    }
    send(M3uMessage::done());
    m_stopped = true;
}

bool M3uWorker::send(M3uMessage message) {
    if (m_stopped) return false;
    const bool batch = message.kind == M3uMessage::Kind::batch;
    // Batches gather until half the queue is filled; the last message wakes at once.
    const qsizetype wakeAt = batch ? m_queue->capacity() / 2 : 1;
    // Batches the event loop is done with come back here and are freed on this thread.
    auto spent = m_queue->push(std::move(message));
    if (m_queue->claimWake(wakeAt)) emit posted();
    spent.clear();
    // One read of a compressed body can unpack into millions of records: the parse waits here
    // for the event loop whenever the queue is full, so the download, the cache file and the
    // memory in flight all stay within a few batches of what has been handled.
    return !batch || m_queue->waitForRoom();
}

void M3uWorker::wakeForQueued() {
    if (m_queue->claimWake(1)) emit posted();
}

void M3uWorker::fail(const QString& text) {
    if (m_stopped) return;
    send(M3uMessage::failure(text));
    m_stopped = true;
    m_cache.close();
    if (m_reply) {
        m_reply->disconnect(this);
        // A reply that carries an error, or an HTTP error status Qt is about to turn into one,
        // ends by itself; aborting it as well makes Qt report the error twice.
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool httpError = status.isValid() && status.toInt() >= 400;
        if (m_reply->error() == QNetworkReply::NoError && !httpError) m_reply->abort();
    }
}

}  // namespace stellacast
