#pragma once

#include <QDateTime>
#include <QString>

namespace stellacast {

// Local wall-clock timestamps as stored in the database and the preference store:
// 2025-01-03T14:05:09.042, with three more digits only when the microseconds are not zero.
// QDateTime holds milliseconds, so the microsecond digits are carried separately.
struct Timestamp {
    QDateTime time;       // local time, millisecond precision
    int microsecond = 0;  // 0..999 below the millisecond

    static Timestamp now();
    bool isValid() const { return time.isValid(); }
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

QString formatTimestamp(const Timestamp& ts);
inline QString formatTimestamp(const QDateTime& t) { return formatTimestamp(Timestamp{t, 0}); }
// Accepts the written form; returns an invalid Timestamp when the text does not parse.
Timestamp parseTimestamp(const QString& text);

}  // namespace stellacast
