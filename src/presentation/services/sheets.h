#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include "presentation/services/route.h"

namespace stellacast {

// Sheets sliding up from the bottom over the current screen. open() resolves with the result
// the sheet closes with; a dismissed sheet (back key, a drag down) answers an invalid QVariant.
class Sheets : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QVariant> open(Route sheet) = 0;
    // Closes the topmost sheet with its result.
    virtual void close(QVariant result = {}) = 0;
    virtual int openCount() const = 0;
};

}  // namespace stellacast
