/*
 * Turns the program's arguments into Options, or prints help or a refusal and sets exitCode when
 * the program should stop instead. parseOptions walks argv once, and each option takes its value
 * either as --name=value or as the next argument. --listen is checked by parseListen. The data
 * folder and database path are filled in only after the loop, so an explicit --data also moves the
 * default SQLite file.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace stellacast::cloud {
namespace {

constexpr const char* kUsage =
    "Usage: stellacast-cloud [--listen HOST:PORT] [--data DIR] [--database URL] [--trust-proxy]\n"
    "  --listen HOST:PORT  address to serve on (default 127.0.0.1:8470)\n"
    "  --data DIR          data folder: SQLite file and service key (default: the user's data\n"
    "                      folder, $XDG_DATA_HOME/stellacast-cloud)\n"
    "  --database URL      postgresql://... to use PostgreSQL, or a SQLite file path\n"
    "  --trust-proxy       take the client address from the last X-Forwarded-For entry and the\n"
    "                      scheme from X-Forwarded-Proto (only behind your own reverse proxy)\n";

// Uses the first of $XDG_DATA_HOME and $HOME that is set, treating a set but empty variable as
// unset. With neither, it falls back to a folder relative to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/stellacast-cloud";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/stellacast-cloud";
    }
    return "stellacast-cloud-data";
}

// Splits at the last colon so that IPv6 hosts keep their own colons: "[::1]:8470" gives host ::1
// and port 8470, while ":8470" with no host is refused. The port must be one to five digits, which
// keeps stoi from throwing, and must then be at most 65535.
bool parseListen(std::string_view value, Options& o) {
    size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string host(value.substr(0, colon));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string port(value.substr(colon + 1));
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    o.host = host;
    o.port = std::stoi(port);
    return o.port <= 65535;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Returns the value of --name=value, or consumes the following argument for a bare --name.
        // A bare --name as the last argument yields nothing, which callers report as a missing
        // value.
        auto value = [&](std::string_view name) -> std::optional<std::string> {
            if (arg.starts_with(std::string(name) + "=")) {
                return std::string(arg.substr(name.size() + 1));
            }
            if (arg == name && i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        // Matches --name exactly or --name=..., so a longer word such as --listening is not taken
        // for --listen and falls through to the unknown-option branch.
        auto is = [&](std::string_view name) {
            return arg == name ||
                   (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
        };
        // Help ends the parse at once with exit code 0, even after earlier arguments were
        // accepted.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return std::nullopt;
        }
        auto refuse = [&](const char* what) {
            std::fprintf(stderr, "stellacast-cloud: %s\n", what);
            exitCode = 2;
            return std::nullopt;
        };
        if (arg == "--trust-proxy") {
            o.trustProxy = true;
        } else if (is("--listen")) {
            auto v = value("--listen");
            if (!v || !parseListen(*v, o)) return refuse("--listen needs HOST:PORT");
        } else if (is("--data")) {
            auto v = value("--data");
            if (!v || v->empty()) return refuse("--data needs a folder");
            o.dataDir = *v;
        } else if (is("--database")) {
            auto v = value("--database");
            if (!v || v->empty()) return refuse("--database needs an address");
            o.database = *v;
        } else {
            std::fprintf(stderr, "stellacast-cloud: unknown option %s\n%s", argv[i], kUsage);
            exitCode = 2;
            return std::nullopt;
        }
    }
    // Because defaults are applied after the loop, the order of --data and --database on the
    // command line does not matter.
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    if (o.database.empty())
        o.database = (std::filesystem::path(o.dataDir) / "cloud.sqlite3").string();
    return o;
}

}  // namespace stellacast::cloud
