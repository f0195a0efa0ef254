#pragma once

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace stellacast::xtream {

// Splits the text of one top-level JSON array into runs of at most perSlice elements (byte
// ranges of the elements between the brackets, commas inside a run included), so a list of
// 100,000+ items can be parsed a run at a time instead of as one document several times its
// size. Only the structure is followed (strings, escapes, nesting): each run must still parse
// as the inside of an array. None when the text is no array or the brackets do not close.
std::optional<std::vector<std::pair<qsizetype, qsizetype>>> arraySlices(const QByteArray& text,
                                                                        int perSlice);

}  // namespace stellacast::xtream
