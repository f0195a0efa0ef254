/*
 * Keeps the screen stack as routes paired with the PendingAnswer that each push awaits; the root
 * entry has none. Every change emits its own signal for the view and then depthChanged(). Waiters
 * on screens that close without a pop receive an empty QVariant.
 */
#include "presentation/services/app_navigator.h"

#include "presentation/services/pending_answer.h"

namespace stellacast {

AppNavigator::AppNavigator(QObject* parent) : Navigator(parent) {
    const Route root = Route::splash();
    // pop() never removes this entry, so m_stack is never empty after construction and current()
    // can read last().
    m_stack.append({root, nullptr});
    m_initialRoot = root.view();
}

AppNavigator::~AppNavigator() {
    // Whoever still waits for a screen learns that it closed without a result.
    for (const Entry& entry : std::as_const(m_stack))
        if (entry.result) entry.result->give(QVariant());
}

QCoro::Task<QVariant> AppNavigator::push(Route route) {
    auto pending = std::make_shared<PendingAnswer>();
    const QUrl view = route.view();
    // View and properties are read before the route is moved into the stack.
    const QVariantMap properties = route.arguments();
    m_stack.append({std::move(route), pending});
    emit pushRequested(view, properties);
    emit depthChanged();
    co_return co_await PendingAnswer::wait(pending);
}

void AppNavigator::pop(QVariant result) {
    if (m_stack.size() <= 1) return;  // the root screen stays
    const Entry top = m_stack.takeLast();
    emit popRequested();
    emit depthChanged();
    // The result is given after the signals, so the stack is already shorter when the waiter gets
    // it.
    top.result->give(result);
}

void AppNavigator::replaceRoot(Route route) {
    // The whole old stack is taken at once. Its waiters get an empty result only after the new
    // root is in place and announced.
    const QList<Entry> closed = std::exchange(m_stack, {});
    const QUrl view = route.view();
    const QVariantMap properties = route.arguments();
    m_stack.append({std::move(route), nullptr});
    emit rootReplaced(view, properties);
    emit depthChanged();
    for (const Entry& entry : closed)
        if (entry.result) entry.result->give(QVariant());
}

const Route& AppNavigator::current() const {
    return m_stack.last().route;
}

bool AppNavigator::back() {
    if (m_stack.size() <= 1) return false;
    pop();
    return true;
}

}  // namespace stellacast
