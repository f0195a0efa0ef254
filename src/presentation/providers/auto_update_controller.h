#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "data/models/enums.h"

namespace stellacast {

class AppPreferencesService;

// Holds the automatic refresh interval shown in the settings. The automatic refresh itself
// reads the stored value, not this state.
class AutoUpdateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContainer.autoUpdate")
    Q_PROPERTY(QString interval READ intervalName NOTIFY intervalChanged)
public:
    explicit AutoUpdateController(AppPreferencesService& preferences, QObject* parent = nullptr);

    AutoUpdateInterval interval() const { return m_interval; }
    QString intervalName() const { return enumName(m_interval); }
    void setInterval(AutoUpdateInterval interval);

signals:
    void intervalChanged();

private:
    void apply(AutoUpdateInterval interval);

    AppPreferencesService& m_preferences;
    AutoUpdateInterval m_interval = AutoUpdateInterval::everyDay;
};

}  // namespace stellacast
