/*
 * Scans the bytes of a JSON array once, tracking string state, escapes and bracket depth. It cuts
 * a range at every perSlice-th comma found at depth 1, without parsing the elements themselves.
 */
#include "data/services/xtream/json_array_slices.h"

namespace stellacast::xtream {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<std::vector<std::pair<qsizetype, qsizetype>>> arraySlices(const QByteArray& text,
                                                                        int perSlice) {
    const char* s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(s[i])) ++i;
    if (i == n || s[i] != '[') return std::nullopt;
    std::vector<std::pair<qsizetype, qsizetype>> slices;
    qsizetype sliceStart = ++i;
    int depth = 1;
    int elements = 0;
    bool splitAtComma = false;  // the current run follows a comma that ended the previous one
    bool inString = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (inString) {
            // A backslash skips the next byte, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1 && ++elements == perSlice) {
            slices.emplace_back(sliceStart, i);
            sliceStart = i + 1;
            elements = 0;
            splitAtComma = true;
        }
    }
    // The loop stops early only at the bracket that closes the array. Running off the end, or
    // stopping on a "}", means the array never closed properly. Only blanks may follow the closing
    // bracket.
    if (depth != 0 || i >= n || s[i] != ']') return std::nullopt;
    for (qsizetype rest = i + 1; rest < n; ++rest)
        if (!isBlank(s[rest])) return std::nullopt;
    // The final run is kept only when it holds more than blanks. "[]" gives an empty list, while
    // "[1,]" with perSlice 1 leaves a blank run after a split and is refused.
    qsizetype last = sliceStart;
    while (last < i && isBlank(s[last])) ++last;
    if (last < i)
        slices.emplace_back(sliceStart, i);
    else if (splitAtComma)
        return std::nullopt;  // a comma before the closing bracket
    return slices;
}

}  // namespace stellacast::xtream
