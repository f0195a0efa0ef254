#include "presentation/services/app_navigator.h"

#include "presentation/services/pending_answer.h"

namespace stellacast {

AppNavigator::AppNavigator(QObject* parent) : Navigator(parent) {}

AppNavigator::~AppNavigator() {
    // Whoever still waits for a screen learns that it closed without a result.
    for (const Entry& entry : std::as_const(m_stack)) entry.result->give(QVariant());
}

QCoro::Task<QVariant> AppNavigator::push(QString screen, QVariantMap arguments) {
    auto pending = std::make_shared<PendingAnswer>();
    m_stack.append({screen, pending});
    emit pushRequested(screen, arguments);
    emit depthChanged();
    co_return co_await PendingAnswer::wait(pending);
}

void AppNavigator::pop(QVariant result) {
    if (m_stack.isEmpty()) return;
    const Entry top = m_stack.takeLast();
    emit popRequested();
    emit depthChanged();
    top.result->give(result);
}

QString AppNavigator::currentScreen() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().screen;
}

void AppNavigator::open(const QString& screen, const QVariantMap& arguments) {
    push(screen, arguments);
}

bool AppNavigator::back() {
    if (m_stack.isEmpty()) return false;
    pop();
    return true;
}

}  // namespace stellacast
