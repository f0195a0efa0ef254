#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QUrl>
#include <memory>

#include "presentation/services/app_sheet_stack.h"
#include "presentation/services/sheets.h"

namespace stellacast {

class PendingAnswer;

// The sheets the QML root draws above the stack, topmost last. The root draws every open sheet
// (the ones below stay as they were), gives the topmost the keys and sends the back action here
// before the navigator.
class AppSheets : public Sheets {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ openCount NOTIFY changed)
    Q_PROPERTY(QUrl view READ view NOTIFY changed)
    Q_PROPERTY(QVariantMap properties READ properties NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* stack READ stack CONSTANT)
public:
    explicit AppSheets(QObject* parent = nullptr);
    ~AppSheets() override;

    QCoro::Task<QVariant> open(Route sheet) override;
    Q_INVOKABLE void close(QVariant result = {}) override;
    // The back action: dismisses the topmost sheet; false when none is open.
    Q_INVOKABLE bool back();

    int openCount() const override { return int(m_open.size()); }
    QUrl view() const;
    QVariantMap properties() const;
    QAbstractItemModel* stack() { return &m_stack; }

signals:
    void changed();

private:
    struct Entry {
        Route route;
        std::shared_ptr<PendingAnswer> result;
    };
    QList<Entry> m_open;
    AppSheetStack m_stack;
};

}  // namespace stellacast
