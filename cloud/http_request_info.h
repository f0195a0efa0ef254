#pragma once
// What the service takes from an HTTP request beyond its body: who sent it and how.
#include <string>

namespace httplib {
struct Request;
}

namespace stellacast::cloud {

// The peer's address, or with a trusted proxy the last address of X-Forwarded-For.
std::string clientAddress(const httplib::Request& req, bool trustProxy);
// True when the request came over https: only a trusted proxy can say so here.
bool cameOverHttps(const httplib::Request& req, bool trustProxy);

}  // namespace stellacast::cloud
