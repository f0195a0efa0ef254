#pragma once
// Routes, limits, headers and the request log of the service on a cpp-httplib server.
namespace httplib {
class Server;
}

namespace stellacast::cloud {

class CloudApi;
class Store;
class WebPage;

struct HttpSettings {
    bool trustProxy = false;
    int threads = 256;  // one per open connection (cpp-httplib serves a connection on one thread)
};

void installRoutes(httplib::Server& server, const CloudApi& api, const WebPage& web, Store& store,
                   const HttpSettings& settings);

}  // namespace stellacast::cloud
