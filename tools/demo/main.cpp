// stellacast-demo: an offline IPTV source for trying the player and for its tests. Serves an
// M3U playlist, an Xtream Codes account, pictures and real streams on 127.0.0.1.

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <cstdio>
#include <exception>

#include "demo_server.h"

namespace {

constexpr quint16 kDefaultPort = 8471;

int fail(const QString& message) {
    std::fprintf(stderr, "stellacast-demo: %s\n", message.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("stellacast-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Offline demo source: an M3U playlist and an Xtream Codes account with "
                       "pictures and streams, served on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to serve on (0 picks a free one)."),
                                        QStringLiteral("port"), QString::number(kDefaultPort));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache-dir"), QStringLiteral("Folder for the generated clips."),
        QStringLiteral("folder"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/stellacast-demo"));
    const QCommandLineOption userOption(QStringLiteral("username"),
                                        QStringLiteral("Xtream Codes username."),
                                        QStringLiteral("name"), QStringLiteral("demo"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("Xtream Codes password."),
                                            QStringLiteral("password"), QStringLiteral("demo"));
    parser.addOptions({portOption, cacheOption, userOption, passwordOption});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) return fail(QStringLiteral("--port needs a number from 0 to 65535"));

    // Bind before anything slow, so a busy port is reported at once.
    auto* listener = new QTcpServer(&app);
    if (!listener->listen(QHostAddress::LocalHost, quint16(port))) {
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2. Is another "
                                   "stellacast-demo running? Choose a free port with --port.")
                        .arg(port)
                        .arg(listener->errorString()));
    }
    const quint16 actualPort = listener->serverPort();

    stellacast::demo::DemoMedia media;
    try {
        media = stellacast::demo::DemoMedia::prepare(parser.value(cacheOption));
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()));
    }

    stellacast::demo::DemoServer server(
        std::move(media), {parser.value(userOption), parser.value(passwordOption)}, actualPort);
    server.bind(listener);

    std::printf("stellacast-demo serving on %s\n", server.base().toUtf8().constData());
    std::printf("  M3U playlist: %s/playlist.m3u\n", server.base().toUtf8().constData());
    std::printf("  Xtream Codes: server %s, username %s\n", server.base().toUtf8().constData(),
                parser.value(userOption).toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
