#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "data/models/enums.h"

namespace stellacast {

class AppContainer;

// The settings screen: its 25 cards in grid order and what each does. Every sheet reads what it
// shows when it opens, so the screen itself keeps no setting.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    // Maps with "key", "icon" and "label"; the last card follows the window's fullscreen state.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
public:
    static constexpr int kColumns = 6;

    explicit SettingsController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    QVariantList cards() const;

    // Runs the card with this key.
    Q_INVOKABLE void activate(const QString& key);
    // The focus move in the grid: the card reached from index by an arrow key (Qt::Key), or -1
    // at an edge.
    Q_INVOKABLE int neighbour(int index, int key) const;

    QCoro::Task<void> clearHistory(ContentCategory section, QString name);
    QCoro::Task<void> updateNow();
    QCoro::Task<void> clearCache();
    void showComingSoon(const QString& label);

signals:
    void containerChanged();
    void shownChanged();
    void cardsChanged();

private:
    QCoro::Task<bool> confirm(QString message);
    bool stillShown() const { return m_shown && m_container; }

    QPointer<AppContainer> m_container;
    bool m_shown = true;
};

}  // namespace stellacast
