/*
 * Escapes text for HTML output and reads the two kinds of browser input the page takes: form
 * bodies and Cookie headers. Both parsers cut the input at a separator and advance a string_view
 * past it, copying only the pieces they keep.
 */
#include "html_text.h"

namespace stellacast::cloud {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A plus becomes a space, and a percent sign followed by two hex digits becomes that byte, as in
// "a%2Bb" to "a+b". A malformed escape such as "%zz" or a trailing "%4" is copied as it stands.
std::string urlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

std::string html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::map<std::string, std::string> parseForm(std::string_view body) {
    std::map<std::string, std::string> form;
    while (!body.empty()) {
        size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        size_t eq = pair.find('=');
        std::string key = urlDecode(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1));
        // emplace leaves an existing key untouched, so in "a=1&a=2" the value "1" stays. A pair
        // without '=' gets an empty value, and an empty pair as in "a&&b" adds the empty key.
        form.emplace(std::move(key), std::move(value));
    }
    return form;
}

std::string cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        size_t semi = header.find(';');
        std::string_view item = header.substr(0, semi);
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        size_t start = item.find_first_not_of(' ');
        if (start == std::string_view::npos) continue;
        item = item.substr(start);
        // Requiring '=' right after the name keeps "sidx=1" from matching "sid"; "sid=" yields an
        // empty value, the same answer as no cookie at all.
        if (item.size() > name.size() && item.substr(0, name.size()) == name &&
            item[name.size()] == '=') {
            return std::string(item.substr(name.size() + 1));
        }
    }
    return {};
}

}  // namespace stellacast::cloud
