#pragma once

#include <QByteArray>
#include <QString>

namespace stellacast::demo {

class DemoCatalogue;

// The catalogue as an extended M3U playlist: live channels, movies, then every episode with
// an S01E01-style marker. Entries play from base + "/play/<id>.<ext>", an address form that
// carries no section hint, so the player sorts them by group, name and extension.
QByteArray m3uPlaylist(const DemoCatalogue& catalogue, const QString& base);

}  // namespace stellacast::demo
