#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include "core/utils/app_identity.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    stellacast::applyAppIdentity();
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Stellacast/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
