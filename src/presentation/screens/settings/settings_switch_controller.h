/*
 * Declares the type for both on/off sheets. Every property, kind and container included, notifies
 * through the single changed() signal, so any change makes the view re-read all texts and the
 * checked state. The checked value is held in m_checked and refreshed by read() whenever kind or
 * container changes.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace stellacast {

class AppContainer;

// One on/off sheet of the settings screen, by kind: "externalPlayer" or "videoQuality". The
// switch shows the stored value; toggling stores first, then moves the switch.
class SettingsSwitchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString info READ info NOTIFY changed)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY changed)
    Q_PROPERTY(bool checked READ isChecked NOTIFY changed)
public:
    explicit SettingsSwitchController(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    QString title() const;
    QString text() const;
    QString info() const;
    QString switchLabel() const;
    bool isChecked() const { return m_checked; }

    Q_INVOKABLE void toggle();

signals:
    void changed();

private:
    void read();
    // Only the exact string "externalPlayer" matches; an empty or unknown kind behaves as the
    // video-quality sheet.
    bool externalPlayer() const { return m_kind == QLatin1String("externalPlayer"); }

    QString m_kind;
    QPointer<AppContainer> m_container;
    // Stays false until a container is set and read() has fetched the stored value.
    bool m_checked = false;
};

}  // namespace stellacast
