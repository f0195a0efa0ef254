#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace stellacast {

class AppContainer;

// One single-choice sheet of the settings screen, by kind: "language", "contentLayout", "sort",
// "theme", "homeLayout", "autoUpdate", "timeFormat". It reads the current value when the
// container is set, stores a choice at once and closes the sheet where the choice is final;
// sheets backed by an app-wide state manager follow that manager and stay open.
class SettingsChoiceController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    // Maps with "value", "label", "subtitle" (may be empty) and "swatch" (a colour, palettes only).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString current READ current NOTIFY changed)
    // How much of the window's height the sheet may take.
    Q_PROPERTY(qreal heightFraction READ heightFraction NOTIFY changed)
public:
    explicit SettingsChoiceController(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isReady() const { return m_ready; }
    QString title() const;
    QString text() const;
    QString note() const;
    QVariantList rows() const;
    QString current() const;
    qreal heightFraction() const;

    // Stores the row's value; the sheet closes when the choice is final.
    Q_INVOKABLE void choose(const QString& value);

signals:
    void changed();

private:
    void read();

    QString m_kind;
    QPointer<AppContainer> m_container;
    bool m_ready = false;
    QString m_stored;  // the stored value of the preference-backed kinds
};

}  // namespace stellacast
