#pragma once
// The command line of stellacast-cloud.
#include <optional>
#include <string>

namespace stellacast::cloud {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string dataDir;   // default: the per-user data folder
    std::string database;  // default: cloud.sqlite3 in the data folder
    bool trustProxy = false;
};

// Nothing (after printing the reason or the help to stderr/stdout) when the program should end;
// exitCode tells how.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

}  // namespace stellacast::cloud
