#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include "presentation/services/route.h"

namespace stellacast {

// The one stack of screens; the QML StackView only draws what it holds. push() opens a route
// over the current screen and resolves with the result the screen hands back when it is popped
// (an invalid QVariant when none, also when the stack goes away first).
class Navigator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QVariant> push(Route route) = 0;
    virtual void pop(QVariant result = {}) = 0;
    // Replaces the whole stack by one screen (the splash giving way to the home shell).
    virtual void replaceRoot(Route route) = 0;
    // Screens on the stack, the root included.
    virtual int depth() const = 0;
};

}  // namespace stellacast
