#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <memory>

#include "presentation/services/navigator.h"

namespace stellacast {

class PendingAnswer;

// The stack of screens drawn by the QML root. The root screen is always there; every push adds
// one screen on top and resolves with the result it hands back when it is popped.
class AppNavigator : public Navigator {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString currentScreen READ currentScreen NOTIFY depthChanged)
public:
    explicit AppNavigator(QObject* parent = nullptr);
    ~AppNavigator() override;

    QCoro::Task<QVariant> push(QString screen, QVariantMap arguments = {}) override;
    Q_INVOKABLE void pop(QVariant result = {}) override;
    int depth() const override { return 1 + int(m_stack.size()); }
    QString currentScreen() const;

    // A push started from the screen itself, whose result nobody waits for.
    Q_INVOKABLE void open(const QString& screen, const QVariantMap& arguments = {});
    // The back action: closes the top screen; the root screen stays.
    Q_INVOKABLE bool back();

signals:
    // The QML root shows and removes the screens.
    void pushRequested(const QString& screen, const QVariantMap& arguments);
    void popRequested();
    void depthChanged();

private:
    struct Entry {
        QString screen;
        std::shared_ptr<PendingAnswer> result;
    };
    QList<Entry> m_stack;
};

}  // namespace stellacast
