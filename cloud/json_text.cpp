/*
 * Serializes strings into JSON, builds the error body used across the service, and counts UTF-8
 * code points.
 */
#include "json_text.h"

namespace stellacast::cloud {

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void appendJsonText(std::string& out, const Text& text) {
    if (text) {
        appendJsonString(out, *text);
    } else {
        out += "null";
    }
}

std::string jsonError(std::string_view message) {
    std::string out = "{\"error\": ";
    appendJsonString(out, message);
    out += "}";
    return out;
}

size_t codePointCount(std::string_view utf8) {
    size_t count = 0;
    for (char ch : utf8) {
        // Continuation bytes of the form 10xxxxxx are skipped, so "aé", three bytes long, counts
        // as 2.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace stellacast::cloud
