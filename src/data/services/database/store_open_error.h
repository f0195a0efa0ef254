#pragma once

#include "core/utils/error.h"

namespace stellacast {

// The library file could not be opened. Names the file, and tells a passing cause (another
// process holding a lock) from a lasting one (a damaged file, a folder that cannot be written).
class StoreOpenError : public Error {
public:
    StoreOpenError(QString path, QString reason, bool passing)
        : Error(QStringLiteral("Cannot open the library %1: %2").arg(path, reason)),
          m_path(std::move(path)),
          m_reason(std::move(reason)),
          m_passing(passing) {}

    const QString& path() const noexcept { return m_path; }
    const QString& reason() const noexcept { return m_reason; }
    // True when a later attempt may well succeed (the file was locked or busy).
    bool passing() const noexcept { return m_passing; }

    void raise() const override { throw *this; }
    StoreOpenError* clone() const override { return new StoreOpenError(*this); }

private:
    QString m_path;
    QString m_reason;
    bool m_passing;
};

}  // namespace stellacast
