/*
 * Wires the service onto a cpp-httplib server: JSON actions at /api.php, the account page at
 * /user.php with its style sheet, a health check, and a token endpoint that always refuses. Bodies
 * pass through readBody, which caps what is kept and drains oversized uploads; answers go out
 * through answerJson or answerWeb. The pre-routing handler stamps a thread-local start time that
 * the logger reads once the answer is made. The error and exception handlers give every failed
 * request a JSON body.
 */
#include "http_service.h"

#include <httplib.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <algorithm>
#include <optional>

#include "cloud_api.h"
#include "http_request_info.h"
#include "json_text.h"
#include "store.h"
#include "web_page.h"
#include "web_views.h"

namespace stellacast::cloud {
namespace {

constexpr size_t kMaxBody = 65536;
// A body over the limit is still drained up to this size, so that the client, which is usually
// still sending, gets to read the 413 instead of a broken connection.
constexpr size_t kMaxDrained = 4 * 1024 * 1024;
constexpr const char* kJson = "application/json; charset=utf-8";

// Written by the pre-routing handler and read by logRequest on the same request thread, so it
// needs no lock.
thread_local std::chrono::steady_clock::time_point requestStart;

enum class BodyStatus { Ok, TooLarge, Broken };

BodyStatus readBody(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader, std::string& body) {
    // Multipart bodies are refused outright, before any of their content is read.
    if (req.is_multipart_form_data()) return BodyStatus::Broken;
    size_t seen = 0;
    // The callback keeps chunks while the running total stays within kMaxBody. Once the total
    // passes kMaxDrained it stops the reader, which then reports failure. A chunk that crosses
    // kMaxBody is dropped whole.
    bool ok = reader([&](const char* data, size_t n) {
        seen += n;
        if (seen <= kMaxBody) body.append(data, n);
        return seen <= kMaxDrained;
    });
    // Size wins over a broken read: a 5 MiB upload stops the reader at 4 MiB yet still answers
    // TooLarge. A 413 already in res.status counts too, and the status is reset to -1 so that the
    // route's own answer sets it.
    if (res.status == 413 || seen > kMaxBody) {
        res.status = -1;
        return BodyStatus::TooLarge;
    }
    return ok ? BodyStatus::Ok : BodyStatus::Broken;
}

void answerJson(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, kJson);
}

// Only a lower-case action name goes into the log; anything else a client sends is not echoed.
std::string loggableAction(const httplib::Request& req) {
    if (!req.has_param("action")) return "-";
    std::string action = req.get_param_value("action");
    if (action.empty() || action.size() > 40) return "?";
    for (char c : action) {
        if (!((c >= 'a' && c <= 'z') || c == '_')) return "?";
    }
    return action;
}

std::string loggablePath(const std::string& path) {
    // Method and path are both cut to 200 characters, and bytes outside printable ASCII, space
    // included, become '?', so a request cannot split or forge a log line.
    std::string out = path.substr(0, 200);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    }
    return out;
}

void logRequest(const httplib::Request& req, const httplib::Response& res) {
    auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
            .count();
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second: an epoch count ending in ...123 ms gives 123.
    int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    // One write() per line and no lock: a thread preempted while holding a log lock would hold up
    // every other request thread.
    char line[512];
    int length =
        std::snprintf(line, sizeof line, "%s.%03dZ %s %s action=%s %d %.1fms\n", stamp, millis,
                      loggablePath(req.method).c_str(), loggablePath(req.path).c_str(),
                      loggableAction(req).c_str(), res.status, elapsed);
    if (length > 0) {
        // snprintf reports the untruncated length. Past 511 characters the line is cut to 511
        // bytes and its last byte turned back into a newline, so each write still ends exactly one
        // line.
        auto size = std::min(static_cast<size_t>(length), sizeof line - 1);
        line[size - 1] = '\n';
        [[maybe_unused]] auto written = ::write(STDOUT_FILENO, line, size);
    }
}

WebRequest webRequest(const httplib::Request& req, bool trustProxy) {
    WebRequest w;
    w.cookies = req.get_header_value("Cookie");
    w.clientAddress = clientAddress(req, trustProxy);
    w.https = cameOverHttps(req, trustProxy);
    for (const auto& [key, value] : req.params) w.query.emplace(key, value);
    return w;
}

void answerWeb(httplib::Response& res, const WebAnswer& answer) {
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    // Every page answer is marked no-store; only the style sheet route allows caching.
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer.html, "text/html; charset=utf-8");
}

}  // namespace

void installRoutes(httplib::Server& server, const CloudApi& api, const WebPage& web, Store& store,
                   const HttpSettings& settings) {
    const bool trustProxy = settings.trustProxy;
    server.set_default_headers({
        {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    });
    server.set_payload_max_length(kMaxBody);
    server.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes: without this, Nagle and delayed ACKs add
    // 40 ms to every keep-alive answer.
    server.set_tcp_nodelay(true);
    int threads = settings.threads;
    // The pool gets settings.threads workers; with one thread per open connection, this caps how
    // many connections are served at once.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };

    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        // Returning Unhandled lets routing go on to the real handler once the clock is stamped.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger(logRequest);

    server.Post("/api.php", [&api, trustProxy](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& reader) {
        std::string body;
        switch (readBody(req, res, reader, body)) {
            case BodyStatus::TooLarge:
                return answerJson(res, 413, jsonError("The request is larger than 64 KiB."));
            case BodyStatus::Broken:
                return answerJson(res, 400, jsonError("The request body must be a JSON object."));
            case BodyStatus::Ok:
                break;
        }
        // The action comes from the query string while the JSON object is the body; a missing
        // action parameter arrives as an empty string.
        ApiAnswer answer =
            api.handle(req.get_param_value("action"), body, clientAddress(req, trustProxy));
        answerJson(res, answer.status, answer.json);
    });

    // The service hands out no bearer tokens, so no refresh token is ever known.
    server.Post("/auth/refresh", [](const httplib::Request&, httplib::Response& res) {
        answerJson(res, 401, jsonError("Unknown refresh token."));
    });

    server.Get("/user.php",
               [&web, trustProxy](const httplib::Request& req, httplib::Response& res) {
                   answerWeb(res, web.get(webRequest(req, trustProxy)));
               });
    server.Post("/user.php", [&web, trustProxy](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
        std::string body;
        switch (readBody(req, res, reader, body)) {
            case BodyStatus::TooLarge:
                return answerWeb(res, web.failure(413, "The form is too large."));
            case BodyStatus::Broken:
                return answerWeb(res, web.failure(400, "The form could not be read."));
            case BodyStatus::Ok:
                break;
        }
        answerWeb(res, web.post(webRequest(req, trustProxy), body));
    });

    server.Get("/user.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(styleSheet(), "text/css; charset=utf-8");
    });

    // A failing ping is logged to stderr and answered with a plain-text 500. The error handler
    // leaves that answer alone because its body is already set.
    server.Get("/healthz", [&store](const httplib::Request&, httplib::Response& res) {
        try {
            store.ping();
            res.set_content("ok", "text/plain; charset=utf-8");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "stellacast-cloud: health check failed: %s\n", e.what());
            res.status = 500;
            res.set_content("database unavailable", "text/plain; charset=utf-8");
        }
    });

    // Known paths with another method: 405 with the methods they take.
    auto wrongMethod = [](const char* allow) {
        return [allow](const httplib::Request&, httplib::Response& res) {
            res.set_header("Allow", allow);
            answerJson(res, 405, jsonError("This method is not allowed here."));
        };
    };
    struct Known {
        const char* path;
        const char* allow;
    };
    // Example: /api.php gets a GET 405 since only POST is allowed, and its POST is left to the
    // real route. /healthz gets a POST 405. /user.php gets neither, having real GET and POST
    // routes. PUT, PATCH, DELETE and OPTIONS get a 405 on every path.
    for (Known k : {Known{"/api.php", "POST"}, Known{"/auth/refresh", "POST"},
                    Known{"/user.php", "GET, HEAD, POST"}, Known{"/healthz", "GET, HEAD"},
                    Known{"/user.css", "GET, HEAD"}}) {
        std::string_view allow = k.allow;
        if (allow == "POST") server.Get(k.path, wrongMethod(k.allow));
        if (!allow.ends_with("POST")) server.Post(k.path, wrongMethod(k.allow));
        server.Put(k.path, wrongMethod(k.allow));
        server.Patch(k.path, wrongMethod(k.allow));
        server.Delete(k.path, wrongMethod(k.allow));
        server.Options(k.path, wrongMethod(k.allow));
    }

    // Whatever ends in an error status without a body of its own gets a JSON one.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A body already set, such as a 405 or 413 JSON answer, passes through unchanged.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const char* message = res.status == 404   ? "Not found."
                                  : res.status == 413 ? "The request is larger than 64 KiB."
                                  : res.status >= 500
                                      ? "The service is having trouble. Try again later."
                                      : "Bad request.";
            res.set_content(jsonError(message), kJson);
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "stellacast-cloud: request failed: %s\n", e.what());
            } catch (...) {
            }
            // Exceptions not derived from std::exception go unlogged, yet every exception ends in
            // the same 500 JSON answer.
            answerJson(res, 500, jsonError("The service is having trouble. Try again later."));
        });
}

}  // namespace stellacast::cloud
