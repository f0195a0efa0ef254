#pragma once
// HTML output and form input of the web page.
#include <map>
#include <string>
#include <string_view>

namespace stellacast::cloud {

// Escapes the five characters that could end a text or an attribute value.
std::string html(std::string_view text);
// An application/x-www-form-urlencoded body; the first value of a repeated name wins.
std::map<std::string, std::string> parseForm(std::string_view body);
// One cookie's value from a Cookie header, or empty.
std::string cookieValue(std::string_view header, std::string_view name);

}  // namespace stellacast::cloud
