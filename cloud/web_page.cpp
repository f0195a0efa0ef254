/*
 * Serves the account page: get renders the sign-in form or the dashboard, and post handles
 * sign-in, sign-out and playlist changes. A session is found by hashing the cookie value with the
 * vault and looking it up in the store. It expires after 12 idle hours and is touched at most once
 * a minute. Every post except sign-in needs a live session and a matching CSRF token. change then
 * applies the operation through the playlist book and redirects with a fixed done code, which get
 * turns back into a notice.
 */
#include "web_page.h"

#include <cstdio>

#include "action_error.h"
#include "clock.h"
#include "device_auth.h"
#include "html_text.h"
#include "playlist_book.h"
#include "store.h"
#include "vault.h"
#include "web_views.h"

namespace stellacast::cloud {
namespace {

constexpr const char* kCookie = "stellacast_session";
// 12 hours in milliseconds, that is 43,200,000.
constexpr std::int64_t kIdleMs = 12LL * 60 * 60 * 1000;
// Touching the session on every page view would be a write per request; once a minute is enough.
constexpr std::int64_t kTouchEveryMs = 60'000;

// Outcomes shown after a redirect: a fixed set, so that nothing a user typed is echoed.
struct Done {
    const char* code;
    const char* text;
};
constexpr Done kDone[] = {{"added", "Playlist added."},
                          {"saved", "Playlist saved."},
                          {"deleted", "Playlist deleted."},
                          {"pin_set", "PIN saved."},
                          {"pin_removed", "PIN removed."}};

// Clearing sends an empty value with Max-Age=0, which makes the browser drop the cookie.
std::string cookie(const std::string& value, bool https, bool clear) {
    std::string c = std::string(kCookie) + "=" + value + "; HttpOnly; SameSite=Strict; Path=/";
    if (https) c += "; Secure";
    if (clear) c += "; Max-Age=0";
    return c;
}

// 303 makes the browser follow with a GET, so reloading the result page does not repeat the form
// post.
WebAnswer redirect(const std::string& to) {
    WebAnswer a;
    a.status = 303;
    a.headers.emplace_back("Location", to);
    return a;
}

Text formText(const std::map<std::string, std::string>& form, const char* key) {
    auto it = form.find(key);
    if (it == form.end()) return std::nullopt;
    return it->second;
}

// At most 18 digits keeps stoll within int64 range, since 18 nines is below about 9.22e18. Empty,
// signed or non-digit ids give the same 404 as an unknown playlist.
std::int64_t formId(const std::map<std::string, std::string>& form) {
    auto it = form.find("id");
    if (it == form.end() || it->second.empty() || it->second.size() > 18 ||
        it->second.find_first_not_of("0123456789") != std::string::npos) {
        throw ActionError(404, "Playlist not found.");
    }
    return std::stoll(it->second);
}

// Blank fields of a protected playlist's edit form keep what is stored.
void keepBlank(Text& sent, const Text& stored) {
    if (!sent || sent->empty()) sent = stored;
}

}  // namespace

std::optional<WebPage::Session> WebPage::session(const WebRequest& req) const {
    std::string id = cookieValue(req.cookies, kCookie);
    // Ids that are not 64 characters long, like the hex from randomToken, are rejected before any
    // hashing or database lookup.
    if (id.size() != 64) return std::nullopt;
    std::string idHash = vault_.keyedHash(id);
    auto stored = store_.session(idHash);
    if (!stored) return std::nullopt;
    std::int64_t now = nowMs();
    // A session last seen 13 hours ago is deleted and treated as absent. One seen 30 seconds ago
    // is returned without a write.
    if (stored->lastSeenMs < now - kIdleMs) {
        store_.deleteSession(idHash);
        return std::nullopt;
    }
    if (stored->lastSeenMs < now - kTouchEveryMs) store_.touchSession(idHash, now);
    return Session{idHash, stored->deviceId, stored->csrfToken};
}

WebAnswer WebPage::failure(int status, const std::string& message) const {
    return {status, messageView(message), {}};
}

WebAnswer WebPage::get(const WebRequest& req) const {
    try {
        auto s = session(req);
        if (!s) return {200, signInView(std::nullopt), {}};
        std::optional<Notice> notice;
        auto done = req.query.find("done");
        // Only a code from kDone produces a notice, and its text is the fixed one. Any other done
        // value shows nothing.
        for (const Done& d : kDone) {
            if (done != req.query.end() && done->second == d.code) notice = Notice{d.text, false};
        }
        auto edit = req.query.find("edit");
        return dashboard(*s, 200, notice, edit == req.query.end() ? "" : edit->second);
    } catch (const ActionError& e) {
        return failure(e.status(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stellacast-cloud: account page failed: %s\n", e.what());
        return failure(500, "The service is having trouble. Try again later.");
    }
}

WebAnswer WebPage::post(const WebRequest& req, std::string_view formBody) const {
    try {
        auto form = parseForm(formBody);
        const std::string op = formText(form, "op").value_or("");
        // Sign-in comes before the session and CSRF checks, because a visitor without a session
        // has neither.
        if (op == "signin") return signIn(req, form);
        auto s = session(req);
        if (!s) {
            return {403, signInView(Notice{"Your session has ended. Sign in again.", true}), {}};
        }
        auto csrf = formText(form, "csrf");
        // A missing or wrong token stops sign-out and every change before anything is written.
        if (!csrf || !Vault::equalsConstantTime(*csrf, s->csrf)) {
            return failure(403, "This form has expired. Reload the page and try again.");
        }
        if (op == "signout") {
            store_.deleteSession(s->idHash);
            WebAnswer a = redirect("/user.php");
            a.headers.emplace_back("Set-Cookie", cookie("", req.https, true));
            return a;
        }
        try {
            // An ActionError from a change re-renders the dashboard with the error as a notice and
            // its status. Errors from anywhere else fall to the outer handlers.
            return change(*s, form);
        } catch (const ActionError& e) {
            return dashboard(*s, e.status(), Notice{e.what(), true}, "");
        }
    } catch (const ActionError& e) {
        return failure(e.status(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stellacast-cloud: account page failed: %s\n", e.what());
        return failure(500, "The service is having trouble. Try again later.");
    }
}

WebAnswer WebPage::signIn(const WebRequest& req,
                          const std::map<std::string, std::string>& form) const {
    try {
        auto deviceId = formText(form, "device_id");
        // People type the address in lower case; identifiers are stored in upper case.
        if (deviceId) {
            for (char& c : *deviceId)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        auto key = formText(form, "device_key");
        if (key) {
            for (char& c : *key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Only ActionError is caught in this method. Any other exception goes up to post, which
        // logs it and answers 500.
        auth_.check(deviceId, key, req.clientAddress);
        std::string id = Vault::randomToken();
        // The cookie carries the raw id while the store keeps only its keyed hash. The CSRF token
        // is a second, independent random token.
        store_.insertSession(vault_.keyedHash(id), {*deviceId, Vault::randomToken(), nowMs()});
        // Expired sessions are pruned at each sign-in, not by a separate job.
        store_.deleteSessionsBefore(nowMs() - kIdleMs);
        WebAnswer a = redirect("/user.php");
        a.headers.emplace_back("Set-Cookie", cookie(id, req.https, false));
        return a;
    } catch (const ActionError& e) {
        return {e.status(), signInView(Notice{e.what(), true}), {}};
    }
}

WebAnswer WebPage::change(const Session& s, const std::map<std::string, std::string>& form) const {
    const std::string op = formText(form, "op").value_or("");
    const std::string& device = s.deviceId;
    // For an m3u playlist the Xtream and portal fields are stored as empty strings, and url stays
    // nothing if the form lacks it.
    if (op == "add_m3u") {
        book_.add(device, {formText(form, "name").value_or(""), "m3u", formText(form, "url"), "",
                           "", "", ""});
        return redirect("/user.php?done=added");
    }
    if (op == "add_xtream") {
        book_.add(device,
                  {formText(form, "name").value_or(""), "xtream", "", formText(form, "host"),
                   formText(form, "user"), formText(form, "pass"), ""});
        return redirect("/user.php?done=added");
    }
    // Every operation below needs a playlist id, so a bad id ends here with a 404.
    const std::int64_t id = formId(form);
    if (op == "edit") {
        Playlist current = book_.get(device, id);
        // The edit starts from the stored fields. The name is always replaced, with an empty
        // string when it is missing, while the other fields change only when their key is in the
        // form.
        PlaylistTexts in = current.fields;
        in.name = formText(form, "name").value_or("");
        for (auto [key, target] :
             {std::pair{"url", &in.url}, std::pair{"host", &in.host}, std::pair{"user", &in.user},
              std::pair{"pass", &in.pass}, std::pair{"portal_url", &in.portalUrl}}) {
            if (form.count(key)) *target = formText(form, key);
        }
        // For a protected playlist the PIN is checked first, then blank inputs fall back to the
        // stored values, so an empty password box keeps the stored password.
        if (current.hasPin) {
            book_.requirePin(device, id, formText(form, "pin"));
            keepBlank(in.url, current.fields.url);
            keepBlank(in.host, current.fields.host);
            keepBlank(in.user, current.fields.user);
            keepBlank(in.pass, current.fields.pass);
            keepBlank(in.portalUrl, current.fields.portalUrl);
        }
        book_.update(device, id, in);
        return redirect("/user.php?done=saved");
    }
    if (op == "delete") {
        // Deleting a protected playlist needs its PIN. Without a PIN it goes straight to removal.
        if (book_.get(device, id).hasPin) book_.requirePin(device, id, formText(form, "pin"));
        book_.remove(device, id);
        return redirect("/user.php?done=deleted");
    }
    if (op == "set_pin") {
        book_.setPin(device, id, formText(form, "pin"), formText(form, "current_pin"));
        return redirect("/user.php?done=pin_set");
    }
    if (op == "remove_pin") {
        book_.removePin(device, id, formText(form, "pin"));
        return redirect("/user.php?done=pin_removed");
    }
    // This 400 is caught in post, which renders it as a notice on the dashboard.
    throw ActionError(400, "Unknown form.");
}

WebAnswer WebPage::dashboard(const Session& s, int status, const std::optional<Notice>& notice,
                             std::string_view editId) const {
    auto playlists = book_.list(s.deviceId);
    const Playlist* editing = nullptr;
    for (const Playlist& p : playlists) {
        // editId is matched against each id's decimal text. With no match editing stays null, and
        // the pointer stays valid because playlists is not modified afterwards.
        if (!editId.empty() && std::to_string(p.id) == editId) editing = &p;
    }
    return {status, dashboardView(s.deviceId, s.csrf, playlists, notice, editing), {}};
}

}  // namespace stellacast::cloud
