#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QUrl>
#include <memory>

#include "presentation/services/navigator.h"

namespace stellacast {

class PendingAnswer;

// The navigator the QML root draws. It starts with the splash as its root screen; the root's
// StackView shows the root's view and follows every push, pop and root replacement announced
// here, and sends the back action here rather than popping itself.
class AppNavigator : public Navigator {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString currentScreen READ currentScreen NOTIFY depthChanged)
    Q_PROPERTY(QUrl rootView READ rootView CONSTANT)
public:
    explicit AppNavigator(QObject* parent = nullptr);
    ~AppNavigator() override;

    QCoro::Task<QVariant> push(Route route) override;
    void pop(QVariant result = {}) override;
    void replaceRoot(Route route) override;
    int depth() const override { return int(m_stack.size()); }

    const Route& current() const;
    QString currentScreen() const { return current().name(); }
    QUrl rootView() const { return m_initialRoot; }

    // The back action: closes the top screen without a result; the root screen stays.
    Q_INVOKABLE bool back();

signals:
    void pushRequested(const QUrl& view, const QVariantMap& properties);
    void popRequested();
    void rootReplaced(const QUrl& view, const QVariantMap& properties);
    void depthChanged();

private:
    struct Entry {
        Route route;
        std::shared_ptr<PendingAnswer> result;  // none for the root
    };
    QList<Entry> m_stack;
    QUrl m_initialRoot;
};

}  // namespace stellacast
