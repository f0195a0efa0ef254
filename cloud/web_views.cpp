/*
 * Builds the account page's HTML as strings: the sign-in form, the dashboard of playlists, the
 * error message page and the stylesheet. Every page is wrapped by shell, and dashboardView puts
 * together a header, an optional notice, an optional edit form, one card per playlist and the add
 * forms. Every form made by formStart posts to /user.php with hidden csrf and op fields, plus an
 * id field when one is given. Values from stored playlists or notices are escaped with html()
 * before they are inserted.
 */
#include "web_views.h"

#include "html_text.h"
#include "playlist_book.h"

namespace stellacast::cloud {
namespace {

// The body must already be HTML, with its user text escaped, because it is inserted as given.
std::string shell(const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Tessaly Player \xE2\x80\x94 Cloud</title>"
           "<link rel=\"stylesheet\" href=\"/user.css\"></head><body><main>" +
           body + "</main></body></html>\n";
}

// With no notice this gives an empty string. An error notice gets the classes "notice error" and
// role alert, and any other notice gets role status.
std::string noticeHtml(const std::optional<Notice>& notice) {
    if (!notice) return {};
    return std::string("<p id=\"notice\" class=\"notice") + (notice->isError ? " error" : "") +
           "\" role=\"" + (notice->isError ? "alert" : "status") + "\">" + html(notice->text) +
           "</p>";
}

// Only value passes through html(). The id, label, name, type and extra are inserted as given, so
// callers pass fixed text or numbers.
std::string field(const std::string& id, const std::string& label, const std::string& name,
                  const std::string& type, const std::string& value, const std::string& extra) {
    return "<label for=\"" + id + "\">" + label + "</label><input id=\"" + id + "\" name=\"" +
           name + "\" type=\"" + type + "\" value=\"" + html(value) + "\" " + extra + ">";
}

// The value is always empty, so a PIN is never echoed back. The pattern of 4 to 8 digits and
// required are checked only by the browser.
std::string pinField(const std::string& id, const std::string& label, const std::string& name) {
    return field(id, label, name, "password", "",
                 "inputmode=\"numeric\" pattern=\"[0-9]{4,8}\" autocomplete=\"off\" required");
}

std::string formStart(const std::string& csrf, const std::string& op, const std::string& id,
                      const std::string& cls) {
    std::string out = "<form method=\"post\" action=\"/user.php\" class=\"" + cls +
                      "\"><input type=\"hidden\" name=\"csrf\" value=\"" + html(csrf) +
                      "\"><input type=\"hidden\" name=\"op\" value=\"" + op + "\">";
    // The add and sign-out forms pass an empty id, so they send no id field.
    if (!id.empty()) out += "<input type=\"hidden\" name=\"id\" value=\"" + id + "\">";
    return out;
}

// A missing value becomes an empty string, so callers can always concatenate the result.
std::string text(const Text& t) {
    return t.value_or("");
}

// Any type other than "xtream" or "portal" is shown as M3U.
std::string typeLabel(const Text& type) {
    if (type == "xtream") return "Xtream Codes";
    if (type == "portal") return "Portal";
    return "M3U";
}

// Picks the field that holds the source's address for each type: host for Xtream, portalUrl for
// portal, url for all others.
std::string address(const Playlist& p) {
    const PlaylistTexts& f = p.fields;
    if (f.type == "xtream") return text(f.host);
    if (f.type == "portal") return text(f.portalUrl);
    return text(f.url);
}

std::string playlistCard(const std::string& csrf, const Playlist& p) {
    const std::string id = std::to_string(p.id);
    // Prefixing every element id with the playlist id keeps them unique on a page with many cards.
    // For example, playlist 7 gives "p7-edit" and "p7-delete".
    const std::string pfx = "p" + id + "-";
    std::string out = "<li class=\"card\" id=\"playlist-" + id + "\"><h3 class=\"name\">" +
                      html(text(p.fields.name)) + "</h3><p class=\"meta\"><span class=\"type\">" +
                      typeLabel(p.fields.type) + "</span> ";
    // A protected card shows a badge instead of the address and username.
    if (p.hasPin) {
        out += "<span class=\"badge\">Protected</span>";
    } else {
        out += "<span class=\"address\">" + html(address(p)) + "</span>";
        // The username is added only for Xtream entries that have a non-empty one.
        if (p.fields.type == "xtream" && p.fields.user && !p.fields.user->empty()) {
            out += " <span class=\"user\">(" + html(*p.fields.user) + ")</span>";
        }
    }
    // Edit is a plain link: a GET of /user.php?edit=<id>, which the dashboard then shows as the
    // edit form.
    out += "</p><div class=\"actions\"><a class=\"button\" href=\"/user.php?edit=" + id +
           "\" id=\"" + pfx + "edit\">Edit</a>";
    out += formStart(csrf, "delete", id, "inline");
    // Deleting a protected playlist also sends its PIN in the pin field.
    if (p.hasPin) out += pinField(pfx + "delete-pin", "PIN", "pin");
    out +=
        "<button type=\"submit\" class=\"danger\" id=\"" + pfx + "delete\">Delete</button></form>";
    // Changing a PIN uses op set_pin, the same op as setting a first PIN, but it also sends
    // current_pin. Removing a PIN uses remove_pin and sends the PIN.
    if (p.hasPin) {
        out += formStart(csrf, "set_pin", id, "inline") +
               pinField(pfx + "current-pin", "Current PIN", "current_pin") +
               pinField(pfx + "new-pin", "New PIN", "pin") + "<button type=\"submit\" id=\"" + pfx +
               "change-pin\">Change PIN</button></form>";
        out += formStart(csrf, "remove_pin", id, "inline") +
               pinField(pfx + "remove-pin-pin", "PIN", "pin") + "<button type=\"submit\" id=\"" +
               pfx + "remove-pin\">Remove PIN</button></form>";
    } else {
        out += formStart(csrf, "set_pin", id, "inline") + pinField(pfx + "pin", "PIN", "pin") +
               "<button type=\"submit\" id=\"" + pfx + "set-pin\">Set PIN</button></form>";
    }
    return out + "</div></li>";
}

std::string editForm(const std::string& csrf, const Playlist& p) {
    const std::string id = std::to_string(p.id);
    // A protected playlist's address and credentials stay hidden: empty fields keep them.
    auto shown = [&p](const Text& t) { return p.hasPin ? std::string() : text(t); };
    const char* keep = p.hasPin ? "placeholder=\"Unchanged\"" : "";
    std::string out =
        "<section class=\"panel\"><h2>Edit playlist</h2>" + formStart(csrf, "edit", id, "stack") +
        field("edit-name", "Name", "name", "text", text(p.fields.name), "maxlength=\"200\"");
    // The fields that follow the type match those of address(): host, user and pass for Xtream,
    // portal_url for portal, url for the rest. No type field is sent, so the form cannot change a
    // playlist's type.
    if (p.fields.type == "xtream") {
        out += field("edit-host", "Server", "host", "url", shown(p.fields.host), keep) +
               field("edit-user", "Username", "user", "text", shown(p.fields.user), keep) +
               field("edit-pass", "Password", "pass", "password", shown(p.fields.pass), keep);
    } else if (p.fields.type == "portal") {
        out += field("edit-portal", "Portal address", "portal_url", "url",
                     shown(p.fields.portalUrl), keep);
    } else {
        out += field("edit-url", "M3U address", "url", "url", shown(p.fields.url), keep);
    }
    // Saving changes to a protected playlist also needs its PIN.
    if (p.hasPin) out += pinField("edit-pin", "PIN", "pin");
    return out +
           "<div class=\"row\"><button type=\"submit\" id=\"edit-save\">Save</button>"
           "<a class=\"button secondary\" href=\"/user.php\">Cancel</a></div></form>"
           "</section>";
}

// Only M3U and Xtream entries can be added here; there is no form that adds a portal. The name is
// optional and capped at 200 characters, while the address and credentials are required.
std::string addForms(const std::string& csrf) {
    return "<section class=\"panel\"><h2>Add an M3U playlist</h2>" +
           formStart(csrf, "add_m3u", "", "stack") +
           field("m3u-name", "Name", "name", "text", "", "maxlength=\"200\"") +
           field("m3u-url", "M3U address", "url", "url", "", "required") +
           "<button type=\"submit\" id=\"m3u-add\">Add playlist</button></form></section>"
           "<section class=\"panel\"><h2>Add an Xtream Codes account</h2>" +
           formStart(csrf, "add_xtream", "", "stack") +
           field("xtream-name", "Name", "name", "text", "", "maxlength=\"200\"") +
           field("xtream-host", "Server", "host", "url", "", "required") +
           field("xtream-user", "Username", "user", "text", "", "required") +
           field("xtream-pass", "Password", "pass", "password", "", "required") +
           "<button type=\"submit\" id=\"xtream-add\">Add account</button></form></section>";
}

}  // namespace

// No session exists yet, so this form is written by hand with op signin and no csrf field. It
// sends device_id and device_key.
std::string signInView(const std::optional<Notice>& notice) {
    return shell(
        "<section class=\"panel narrow\"><h1>Tessaly Player</h1>"
        "<p class=\"hint\">Sign in with the Mac Address and Device Key shown on the player's "
        "Playlists screen.</p>" +
        noticeHtml(notice) +
        "<form method=\"post\" action=\"/user.php\" class=\"stack\">"
        "<input type=\"hidden\" name=\"op\" value=\"signin\">" +
        field("mac", "Mac Address", "device_id", "text", "",
              "autocomplete=\"username\" autocapitalize=\"characters\" required autofocus") +
        field("key", "Device Key", "device_key", "password", "",
              "autocomplete=\"current-password\" required") +
        "<button type=\"submit\" id=\"signin\">Sign in</button></form></section>");
}

// A null editing pointer means no edit form. When one is given, its form is placed above the list
// so it appears first.
std::string dashboardView(const std::string& deviceId, const std::string& csrf,
                          const std::vector<Playlist>& playlists,
                          const std::optional<Notice>& notice, const Playlist* editing) {
    std::string body =
        "<header class=\"top\"><h1>Tessaly Player</h1><p class=\"device\">"
        "Mac Address <strong id=\"device-id\">" +
        html(deviceId) + "</strong></p>" + formStart(csrf, "signout", "", "inline") +
        "<button type=\"submit\" class=\"secondary\" id=\"signout\">Sign out"
        "</button></form></header>" +
        noticeHtml(notice);
    if (editing) body += editForm(csrf, *editing);
    body += "<section class=\"panel\"><h2>Playlists</h2>";
    // An empty list shows a hint with id "empty" instead of an empty ul.
    if (playlists.empty()) {
        body += "<p class=\"hint\" id=\"empty\">No playlists yet.</p>";
    } else {
        body += "<ul class=\"cards\" id=\"playlists\">";
        for (const Playlist& p : playlists) body += playlistCard(csrf, p);
        body += "</ul>";
    }
    body += "</section>" + addForms(csrf);
    return shell(body);
}

// The message is escaped, and the Back link returns to /user.php.
std::string messageView(const std::string& message) {
    return shell(
        "<section class=\"panel narrow\"><h1>Tessaly Player</h1><p class=\"notice "
        "error\" role=\"alert\">" +
        html(message) +
        "</p><p><a class=\"button\" href=\"/user.php\">Back</a></p>"
        "</section>");
}

// Returns a string literal, so the pointer stays valid for the whole run. Its selectors match the
// classes used above, such as .notice.error, form.inline and button.danger.
const char* styleSheet() {
    return R"(:root{color-scheme:dark;--bg:#0e1116;--surface:#171b22;--raised:#202632;
--accent:#4f8cff;--text:#e9edf3;--muted:#9aa4b4;--danger:#ff5c6c;--success:#3ecf8e;--border:#2c3342}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--text);font:16px/1.5 Inter,system-ui,sans-serif}
main{max-width:960px;margin:0 auto;padding:24px 16px}
h1{font-size:1.6rem;margin:0 0 8px}h2{font-size:1.2rem;margin:0 0 12px}h3{margin:0;font-size:1.1rem}
.top{display:flex;flex-wrap:wrap;align-items:center;gap:12px 24px;margin-bottom:16px}
.top h1{margin:0}.device{margin:0;color:var(--muted);flex:1}
.panel{background:var(--surface);border:1px solid var(--border);border-radius:12px;padding:20px;margin:0 0 16px}
.narrow{max-width:420px;margin:48px auto}
.hint,.meta{color:var(--muted)}.meta{margin:4px 0 12px;word-break:break-all}
.cards{list-style:none;margin:0;padding:0;display:grid;gap:12px}
.card{background:var(--raised);border-radius:10px;padding:16px}
.badge{background:var(--accent);color:#fff;border-radius:6px;padding:2px 8px;font-size:.85rem}
.actions{display:flex;flex-wrap:wrap;gap:8px 16px;align-items:flex-end}
form.inline{display:flex;flex-wrap:wrap;gap:8px;align-items:flex-end}
form.stack{display:grid;gap:8px}.row{display:flex;gap:12px;align-items:center}
label{color:var(--muted);font-size:.9rem}
input{background:var(--bg);color:var(--text);border:1px solid var(--border);border-radius:8px;padding:10px 12px;font:inherit;min-width:0}
form.inline input{width:7.5em}
button,.button{background:var(--accent);color:#fff;border:0;border-radius:8px;padding:10px 16px;font:inherit;cursor:pointer;text-decoration:none;display:inline-block}
button.secondary,.button.secondary{background:var(--raised);border:1px solid var(--border)}
button.danger{background:var(--danger)}
:focus-visible{outline:3px solid var(--accent);outline-offset:2px}
.notice{padding:12px 16px;border-radius:8px;background:var(--raised);border-left:4px solid var(--success)}
.notice.error{border-left-color:var(--danger)}
@media (max-width:600px){main{padding:12px}.panel{padding:14px}}
)";
}

}  // namespace stellacast::cloud
