#pragma once
// Writing JSON answers: texts go out byte for byte except the characters JSON must escape.
#include <string>
#include <string_view>

#include "store.h"

namespace stellacast::cloud {

void appendJsonString(std::string& out, std::string_view text);
void appendJsonText(std::string& out, const Text& text);  // null when nothing
std::string jsonError(std::string_view message);          // {"error": message}

// Code points of a UTF-8 text (the request parser has already checked that it is valid).
size_t codePointCount(std::string_view utf8);

}  // namespace stellacast::cloud
