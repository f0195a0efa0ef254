#pragma once

#include <QByteArray>

#include <QList>
#include <optional>
#include "data/services/xtream/xtream_body.h"

#include "data/models/epg_program.h"

// Reading "get_short_epg" answers. Pure functions, safe on any thread.
namespace stellacast::xtream {

// The programmes of an answer, sorted by start; bad elements are dropped. None when the answer
// has no usable shape (neither an array nor an object with an "epg_listings" array).
std::optional<QList<EpgProgram>> programmesFrom(XtreamBody body);

// Titles and descriptions come Base64-encoded from most servers: decoded when the text is valid
// Base64 of valid UTF-8, else the text as sent. Empty text gives none.
std::optional<QString> decodeGuideText(const std::optional<QString>& text);

// A programme time from a Unix timestamp (used when it reads as a number above 0) or else from
// a date-time text read as UTC ("2024-05-01 20:00:00" counts as 20:00 UTC).
std::optional<QDateTime> guideTime(const std::optional<QString>& timestamp,
                                   const std::optional<QString>& text);

}  // namespace stellacast::xtream
