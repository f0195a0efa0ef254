// bench_http_layers qt|httplib PORT: serves POST /api.php with a fixed JSON answer, for wrk.
// Run by bench/cloud/bench_cloud.py --layers; it prints no figures itself.
#include <httplib.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The fixed body returned to every request on either server.
constexpr const char* kAnswer = "{\"playlists\": []}";
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_http_layers qt|httplib PORT\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number.
    const int port = std::atoi(argv[2]);
    // "qt" selects QHttpServer on the Qt event loop; any other first argument selects httplib.
    if (std::strcmp(argv[1], "qt") == 0) {
        QCoreApplication app(argc, argv);
        QHttpServer server;
        server.route("/api.php", QHttpServerRequest::Method::Post, [](const QHttpServerRequest&) {
            return QHttpServerResponse("application/json; charset=utf-8", QByteArray(kAnswer));
        });
        // listen answers the bound port, 0 on failure, which ends with 1.
        if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)) == 0) return 1;
        return app.exec();
    }
    httplib::Server server;
    // Connections are handled on a pool of 96 threads.
    server.new_task_queue = [] { return new httplib::ThreadPool(96); };
    // A connection may carry up to 1000 requests before closing.
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);
    server.Post("/api.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kAnswer, "application/json; charset=utf-8");
    });
    // listen blocks while serving and returns false when binding fails.
    return server.listen("127.0.0.1", port) ? 0 : 1;
}
