#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace stellacast {

class AppContainer;

// The device's identifier and key as the home and settings screens show them. Setting the
// container asks for the identity once; the values follow it as it becomes known.
class DeviceInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed)
    Q_PROPERTY(bool known READ isKnown NOTIFY changed)
    // Empty until known.
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    // The key, or "—" when the device has none.
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY changed)
public:
    explicit DeviceInfo(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isKnown() const { return !deviceId().isEmpty(); }
    QString deviceId() const;
    QString deviceKey() const;

signals:
    void changed();

private:
    QPointer<AppContainer> m_container;
};

}  // namespace stellacast
