#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace stellacast::demo {

class DemoCatalogue;

// Channel logos, posters and backdrops, drawn on first request from the entry's name and id
// (the same picture every time) and kept in memory as PNG bytes.
class DemoImages {
public:
    enum class Kind { logo, poster, backdrop };

    explicit DemoImages(const DemoCatalogue& catalogue);

    // The PNG for an id of the catalogue, or none for an id without that picture.
    std::optional<QByteArray> png(Kind kind, int id);

private:
    const DemoCatalogue& m_catalogue;
    QHash<QString, QByteArray> m_cache;
};

}  // namespace stellacast::demo
