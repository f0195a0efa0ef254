#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace stellacast {

class AppContainer;

// The hide-categories sheet of one section: every category with its entry count and whether
// the content browser leaves it out. Toggling stores at once; the sheet stays open.
class HideCategoriesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed)
    // "live", "movie" or "series".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    // Maps with "name", "subtitle" ("12 item(s)") and "hidden".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit HideCategoriesController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    QString section() const { return m_section; }
    void setSection(const QString& section);
    QString title() const {
        return QStringLiteral("Hide ") + m_label + QStringLiteral(" Categories");
    }
    bool isLoading() const { return m_loading; }
    QVariantList rows() const { return m_rows; }

    Q_INVOKABLE void toggle(int index);
    QCoro::Task<void> load();

signals:
    void changed();

private:
    QPointer<AppContainer> m_container;
    QString m_section;
    QString m_label;
    bool m_loading = true;
    bool m_started = false;
    QVariantList m_rows;
};

}  // namespace stellacast
