#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "data/models/enums.h"

namespace stellacast {

class AppPreferencesService;

// Holds the home screen's layout for the whole run: starts at the layout it is given, then
// takes the stored one; setLayout switches first and stores afterwards.
class HomeLayoutController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContainer.homeLayout")
    Q_PROPERTY(QString layout READ layoutName NOTIFY layoutChanged)
public:
    HomeLayoutController(AppPreferencesService& preferences,
                         HomeLayout initial = HomeLayout::classic, QObject* parent = nullptr);

    HomeLayout layout() const { return m_layout; }
    QString layoutName() const { return enumName(m_layout); }
    void setLayout(HomeLayout layout);

signals:
    void layoutChanged();

private:
    void restore();
    void apply(HomeLayout layout);

    AppPreferencesService& m_preferences;
    HomeLayout m_layout;
};

}  // namespace stellacast
