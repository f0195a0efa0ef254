/*
 * Formats the home clock's date, time and expiry texts with fixed English names from the tables
 * below; HomeClock samples the time once a second for them. Each formatter returns an empty text
 * for an invalid date or time instead of indexing the tables.
 */
#include "presentation/screens/home/home_clock.h"

#include <array>

namespace stellacast {

namespace {

// Indexed by QDate::dayOfWeek() minus one, since Qt numbers the days from Monday as 1 to Sunday as
// 7.
constexpr std::array<const char*, 7> kShortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> kLongDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString clockDateLine(const QDateTime& now) {
    const QDate date = now.date();
    if (!date.isValid()) return {};
    // The first arg call fills %1 to %3 and the second pads the year to four digits; Saturday 9
    // March 2024 gives "Sat, 09.Mar.2024".
    return QStringLiteral("%1, %2.%3.%4")
        .arg(QLatin1String(kShortDays[date.dayOfWeek() - 1]), twoDigits(date.day()),
             QLatin1String(kShortMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString clockTimeLine(const QDateTime& now, bool withSeconds) {
    const QTime time = now.time();
    if (!time.isValid()) return {};
    QString line = twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
    if (withSeconds) line += QLatin1Char(':') + twoDigits(time.second());
    return line;
}

QString expiryClockLine(const std::optional<QDate>& expiry) {
    if (!expiry || !expiry->isValid()) return {};
    return QStringLiteral("Playlist expires: %1/%2/%3")
        .arg(twoDigits(expiry->day()), twoDigits(expiry->month()))
        .arg(expiry->year());
}

QString expiryPillText(bool loading, const std::optional<QDate>& expiry) {
    QString value;
    // Here the day is not padded: Saturday 9 March 2024 gives "Saturday 9, Mar 2024".
    if (loading)
        value = QStringLiteral("\u2026");
    else if (!expiry || !expiry->isValid())
        value = QStringLiteral("N/A");
    else
        value = QStringLiteral("%1 %2, %3 %4")
                    .arg(QLatin1String(kLongDays[expiry->dayOfWeek() - 1]))
                    .arg(expiry->day())
                    .arg(QLatin1String(kShortMonths[expiry->month() - 1]))
                    .arg(expiry->year());
    return QStringLiteral("Playlist Expiry: ") + value;
}

// Reading the time at construction gives the texts a value before the first one-second tick.
HomeClock::HomeClock(QObject* parent) : QObject(parent), m_now(QDateTime::currentDateTime()) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &HomeClock::tick);
    m_timer.start();
}

void HomeClock::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
    // Ticking at once puts the injected clock's time in place without waiting for the timer.
    tick();
}

void HomeClock::tick() {
    m_now = m_clock ? m_clock() : QDateTime::currentDateTime();
    emit ticked();
}

}  // namespace stellacast
