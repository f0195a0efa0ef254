#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace stellacast {

// One programme of a live channel's short guide. Times are in UTC.
struct EpgProgram {
    QString title;
    std::optional<QString> description;
    QDateTime start;
    QDateTime end;

    // On air at `now`: not before its start and before its end.
    bool isNow(const QDateTime& now = QDateTime::currentDateTimeUtc()) const {
        return now >= start && now < end;
    }
    // How far the programme has run at `now`, from 0 to 1 (0 when it lasts under a second).
    double progress(const QDateTime& now = QDateTime::currentDateTimeUtc()) const {
        const qint64 total = start.secsTo(end);
        if (total < 1) return 0.0;
        const double done = double(start.secsTo(now)) / double(total);
        return done < 0.0 ? 0.0 : (done > 1.0 ? 1.0 : done);
    }

    friend bool operator==(const EpgProgram&, const EpgProgram&) = default;
};

}  // namespace stellacast
