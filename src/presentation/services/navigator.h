#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

namespace stellacast {

// The stack of screens. push() opens a screen with arguments over the current one and resolves
// with the result the screen hands back when it is popped (an invalid QVariant when none).
class Navigator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QVariant> push(QString screen, QVariantMap arguments = {}) = 0;
    virtual void pop(QVariant result = {}) = 0;
    virtual int depth() const = 0;
};

}  // namespace stellacast
