#pragma once

#include <QString>

namespace stellacast {

// Decodes UTF-8 into out (replacing its contents). Malformed input never fails: each maximal
// malformed subpart becomes one U+FFFD, the practice of the Unicode standard and of web
// browsers. A byte order mark is kept as U+FEFF.
void decodeUtf8Replacing(const char* data, qsizetype size, QString& out);

}  // namespace stellacast
