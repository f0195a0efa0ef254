/*
 * Converts between Timestamp and its stored text, carrying the part below the millisecond beside
 * the QDateTime.
 */
#include "core/utils/timestamps.h"

#include <QRegularExpression>
#include <chrono>

namespace stellacast {

Timestamp Timestamp::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    // For example 1234567 µs since the epoch gives 1234 ms and microsecond 567.
    return {QDateTime::fromMSecsSinceEpoch(us / 1000), static_cast<int>(us % 1000)};
}

QString formatTimestamp(const Timestamp& ts) {
    QString text = ts.time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Appended after the milliseconds and zero-padded: .042 with 7 µs reads .042007.
    if (ts.microsecond != 0) text += QStringLiteral("%1").arg(ts.microsecond, 3, 10, QChar('0'));
    return text;
}

Timestamp parseTimestamp(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QString fraction = m.captured(7);
    // Pads on the right, so ".5" means 500000 µs: 500 ms with remainder 0.
    fraction = fraction.leftJustified(6, QChar('0'));
    const int micros = fraction.toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     micros / 1000);
    if (!date.isValid() || !time.isValid()) return {};
    // The text carries no zone, so it is read as local time.
    return {QDateTime(date, time, Qt::LocalTime), micros % 1000};
}

}  // namespace stellacast
