#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

#include "core/theme/app_theme.h"
#include "core/utils/app_identity.h"
#include "core/utils/memory_return.h"
#include "core/utils/window_fullscreen_controller.h"
#include "data/services/app_preferences_service.h"
#include "data/services/keychain_secure_store.h"
#include "data/services/parental_control_service.h"
#include "data/services/session_secure_store.h"
#include "presentation/automation/automation_probe.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/cloud_sync_scheduler.h"
#include "presentation/providers/startup_sequence.h"
#include "presentation/services/image_network_factory.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

namespace {

// For the cold-start benchmark (bench/browse_bench.sh): the wall clock of each start phase.
void markStartPhase(const char* phase) {
    static const bool bench = qEnvironmentVariableIsSet("STELLACAST_BENCH_FIRST_FRAME");
    if (bench)
        std::fprintf(stderr, "start phase %s at %lld ms since the epoch\n", phase,
                     qlonglong(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace

int main(int argc, char** argv) {
    markStartPhase("main");
    MemoryReturn::configureAllocator();
    // Binds the toolkit to the host, so platform services answer before the first frame.
    QGuiApplication app(argc, argv);
    MemoryReturn memoryReturn;
    markStartPhase("application");
    applyAppIdentity();
    // Ties the windows to the installed menu entry (its name and icon on Wayland docks).
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaly-player"));
    protectAppFolders();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    WindowFullscreenController fullscreen;
    // The outermost scope of the state container; nothing in it exists before it is used.
    AppContainer container({
        [] {
            return std::make_unique<SessionSecureStore>(
                std::make_unique<KeychainSecureStore>(),
                QSet<QString>{QString::fromLatin1(ParentalControlService::kPinHashKey)});
        },
        [] { return std::make_unique<AppPreferencesService>(); },
        &fullscreen,
        true,  // the first cloud synchronisation runs shortly after start
    });

    StartupContext context{
        [&container]() -> SecureStore& { return container.service<SecureStore>(); },
        [&container]() -> AppPreferencesService& { return container.service<AppPreferencesService>(); },
        &fullscreen,
    };
    QTextStream errors(stderr);
    if (const int status = programStartup(context).run(errors); status != 0) return status;
    markStartPhase("startup-sequence");

    // The app root's own scope starts from the palette and layout read above, so the first
    // frame already has them.
    AppContainer appScope(container, {context.palette, context.homeLayout});
    AppContainer::setQmlInstance(&appScope);

    QGuiApplication::setFont(QFont(AppTheme::typefaceFamily()));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ImageNetworkFactory imageNetwork;  // declared first: the engine uses it until it goes
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&imageNetwork);
    engine.load(QUrl(QStringLiteral("qrc:/Stellacast/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        errors << "Tessaly Player could not start: the main window failed to load." << Qt::endl;
        return 1;
    }
    markStartPhase("window-loaded");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    fullscreen.attachWindow(window);
    // Only for end-to-end tests, and only when the environment names its socket.
    AutomationProbe::startIfRequested(appScope, window, &engine);
    CloudSyncScheduler cloudSync(container);
    cloudSync.start();
    return app.exec();
}
