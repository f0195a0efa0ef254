// stellacast-cloud: keeps the players' playlists and PINs and serves their account page.
#include <httplib.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cloud_api.h"
#include "device_auth.h"
#include "http_service.h"
#include "options.h"
#include "pin_worker.h"
#include "playlist_book.h"
#include "store.h"
#include "throttle.h"
#include "vault.h"
#include "web_page.h"

using namespace stellacast::cloud;

namespace {

// cpp-httplib listens with a backlog of 5: a burst of new connections (a proxy opening its pool,
// many players at once) would be refused. Listening again on the bound socket deepens it.
class ListeningServer : public httplib::Server {
public:
    bool deepenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

// Counting windows are 15 minutes; STELLACAST_CLOUD_ATTEMPT_WINDOW_MS shortens them for tests.
std::int64_t attemptWindowMs() {
    if (const char* v = std::getenv("STELLACAST_CLOUD_ATTEMPT_WINDOW_MS"); v && *v) {
        long long ms = std::atoll(v);
        if (ms > 0) return ms;
    }
    return 15LL * 60 * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Signals are taken by sigwait below; every thread started from here on inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        std::error_code ec;
        std::filesystem::create_directories(options->dataDir, ec);
        ::chmod(options->dataDir.c_str(), 0700);
        Vault vault = Vault::open(options->dataDir);
        unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        auto store = openStore(options->database, static_cast<int>(std::max(8u, cores * 4)));
        PinWorker pins(static_cast<int>(std::max(1u, cores / 2)));
        Throttle throttle(*store, attemptWindowMs());
        DeviceAuth auth(*store, vault, throttle);
        PlaylistBook book(*store, vault, throttle, pins);
        CloudApi api(auth, book);
        WebPage web(auth, book, *store, vault);

        ListeningServer server;
        installRoutes(server, api, web, *store, {options->trustProxy, 256});
        if (!server.bind_to_port(options->host, options->port) || !server.deepenBacklog()) {
            std::fprintf(stderr, "stellacast-cloud: cannot listen on %s:%d\n",
                         options->host.c_str(), options->port);
            return 1;
        }
        std::printf("stellacast-cloud listening on http://%s:%d (%s)\n", options->host.c_str(),
                    options->port,
                    options->database.starts_with("postgres") ? "PostgreSQL" : "SQLite");
        std::thread serving([&server] { server.listen_after_bind(); });

        int received = 0;
        sigwait(&signals, &received);
        std::printf("stellacast-cloud: stopping (%s)\n",
                    received == SIGTERM ? "SIGTERM" : "SIGINT");
        // stop() closes the listening socket; the thread pool then finishes the requests in
        // flight before listen_after_bind returns. The store closes when it goes out of scope.
        server.stop();
        serving.join();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stellacast-cloud: %s\n", e.what());
        return 1;
    }
}
