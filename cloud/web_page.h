/*
 * Declares the account page's request and answer types and the WebPage class that answers GET and
 * POST requests. WebRequest carries the cookies, client address, https flag and query parameters;
 * WebAnswer carries the status, HTML and extra headers. A Session holds a hashed id, the device id
 * and a CSRF token, and is passed on to change and dashboard.
 */
#pragma once
// The account page /user.php: sign-in with the device's identifier and key, then the device's
// playlists with forms to change them. Server-rendered, no JavaScript needed.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stellacast::cloud {

class DeviceAuth;
class Vault;
class PlaylistBook;
class Store;

struct WebRequest {
    std::string cookies;
    std::string clientAddress;
    bool https = false;
    // A multimap keeps every value of a query key that appears more than once.
    std::multimap<std::string, std::string> query;
};

struct WebAnswer {
    // Answers are 200 unless the code that builds them sets another status.
    int status = 200;
    std::string html;
    std::vector<std::pair<std::string, std::string>> headers;
};

class WebPage {
public:
    // Only references are stored, so the four objects must outlive the page.
    WebPage(const DeviceAuth& auth, const PlaylistBook& book, Store& store, const Vault& vault)
        : auth_(auth), book_(book), store_(store), vault_(vault) {}

    WebAnswer get(const WebRequest& req) const;
    WebAnswer post(const WebRequest& req, std::string_view formBody) const;
    WebAnswer failure(int status, const std::string& message) const;

private:
    struct Session {
        std::string idHash, deviceId, csrf;
    };
    std::optional<Session> session(const WebRequest& req) const;
    WebAnswer signIn(const WebRequest& req, const std::map<std::string, std::string>& form) const;
    WebAnswer change(const Session& s, const std::map<std::string, std::string>& form) const;
    WebAnswer dashboard(const Session& s, int status, const std::optional<struct Notice>& notice,
                        std::string_view editId) const;

    const DeviceAuth& auth_;
    const PlaylistBook& book_;
    Store& store_;
    const Vault& vault_;
};

}  // namespace stellacast::cloud
