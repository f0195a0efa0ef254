// stellacast-cli parse <http-url|file> [--playlist-id ID]
// Runs the playlist parse and prints every record as one JSON line: the entries in the order
// they are delivered, then the series rows. A failure prints {"error": "<message>"}, exit 1.

#include <QCoro/QCoroTask>
#include <cstdio>
#include <memory>
#include <utility>

#include "cli_command.h"
#include "cli_store.h"
#include "core/utils/error.h"
#include "data/services/playlist_parser/channel_json_line.h"
#include "data/services/playlist_parser_service.h"

namespace stellacast::cli {
namespace {

// Collects output lines and writes them to stdout in large blocks.
class JsonOut {
public:
    JsonOut() { m_buffer.reserve(kFlushBytes + 64 * 1024); }
    ~JsonOut() { flush(); }
    void add(const ChannelItem& item) {
        appendChannelJsonLine(m_buffer, item);
        if (m_buffer.size() >= kFlushBytes) flush();
    }
    void flush() {
        if (m_buffer.isEmpty()) return;
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), stdout);
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype kFlushBytes = 512 * 1024;
    QByteArray m_buffer;
};

QCoro::Task<void> printBatch(std::shared_ptr<JsonOut> out, QList<ChannelItem> batch) {
    for (const ChannelItem& item : std::as_const(batch)) out->add(item);
    co_return;
}

QCoro::Task<int> parseCommand(QStringList args) {
    const QString playlistId =
        takeOption(args, QStringLiteral("--playlist-id"), QStringLiteral("cli"));
    if (args.size() != 1)
        throw Error(QStringLiteral("usage: parse <http-url|file> [--playlist-id ID]"));
    const QString source = args.first();

    auto out = std::make_shared<JsonOut>();
    PlaylistParserService::BatchCallback print = [out](QList<ChannelItem> batch) {
        return printBatch(out, std::move(batch));
    };
    PlaylistParserService parser;
    parser.setCacheDownloads(false);  // prints only: nothing is stored, not even the cache
    try {
        if (isPlaylistAddress(source)) {
            Playlist playlist;
            playlist.id = playlistId;
            playlist.name = QStringLiteral("cli");
            playlist.type = PlaylistType::m3u;
            playlist.m3uUrl = source;
            playlist.createdAt = Timestamp::now();
            auto parse =
                parser.fetchAndParse(playlist, print, PlaylistParserService::Collect::none);
            co_await parse;
        } else {
            // A local file skips the download, and with it the cache copy.
            auto parse = parser.parseLocalFile(source, playlistId, QString(), print,
                                               PlaylistParserService::Collect::none);
            co_await parse;
        }
    } catch (const Error& error) {
        out->flush();
        QByteArray line = "{\"error\": ";
        appendJsonString(line, error.message());
        line += '}';
        printLine(line);
        co_return 1;
    }
    out->flush();
    co_return 0;
}

CliCommandRegistration registration{
    {"parse", "parse <http-url|file> [--playlist-id ID]", parseCommand}};

}  // namespace
}  // namespace stellacast::cli
