#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace stellacast {

// The descriptive details of one movie or series, as the detail screens show them.
struct ContentDetails {
    std::optional<QString> plot;
    std::optional<QString> genre;
    std::optional<QString> releaseDate;
    std::optional<QString> duration;
    std::optional<double> rating;
    QStringList cast;
    std::optional<QString> trailer;
    std::optional<QString> backdrop;
    std::optional<QString> added;  // day/month/year in local time

    friend bool operator==(const ContentDetails&, const ContentDetails&) = default;
};

}  // namespace stellacast
