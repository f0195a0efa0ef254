/*
 * Pairs each open sheet's route and awaited PendingAnswer in m_open with a row in m_stack. open()
 * and close() change both lists together, so they stay the same length.
 */
#include "presentation/services/app_sheets.h"

#include "presentation/services/pending_answer.h"

namespace stellacast {

AppSheets::AppSheets(QObject* parent) : Sheets(parent) {}

AppSheets::~AppSheets() {
    // A sheet that can no longer be shown counts as dismissed.
    for (const Entry& entry : std::as_const(m_open)) entry.result->give(QVariant());
}

QCoro::Task<QVariant> AppSheets::open(Route sheet) {
    auto pending = std::make_shared<PendingAnswer>();
    // The row is pushed before the route is moved, because view() and arguments() read from it.
    m_stack.push(sheet.view(), sheet.arguments());
    m_open.append({std::move(sheet), pending});
    emit changed();
    co_return co_await PendingAnswer::wait(pending);
}

void AppSheets::close(QVariant result) {
    if (m_open.isEmpty()) return;
    const Entry top = m_open.takeLast();
    m_stack.popTop();
    emit changed();
    // The waiter gets the result only after the sheet is gone from both lists and changed() has
    // fired.
    top.result->give(result);
}

bool AppSheets::back() {
    if (m_open.isEmpty()) return false;
    // The back action closes with an empty result.
    close();
    return true;
}

QUrl AppSheets::view() const {
    return m_open.isEmpty() ? QUrl() : m_open.last().route.view();
}

QVariantMap AppSheets::properties() const {
    return m_open.isEmpty() ? QVariantMap() : m_open.last().route.arguments();
}

}  // namespace stellacast
