#include "presentation/providers/startup_sequence.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTextStream>
#include <clocale>

#include "core/utils/error.h"
#include "core/utils/window_fullscreen_controller.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/session_secure_store.h"
#include "playback/engine_initialization.h"

namespace stellacast {

void StartupSequence::add(QString name, Step step) {
    m_steps.append({std::move(name), std::move(step)});
}

namespace {

// Free coroutines rather than capturing lambda coroutines (docs/coroutines.md, rule 3).
QCoro::Task<void> runSync(std::function<void()> step) {
    step();
    co_return;
}

QCoro::Task<void> seedDefaultPin(SecureStore* store) {
    // A desktop without a keyring, or with one that waits on a prompt, still starts: the
    // keyring gets a few seconds, then the run goes on without it.
    if (auto* session = dynamic_cast<SessionSecureStore*>(store)) {
        auto probe = session->probe(QString::fromLatin1(ParentalControlService::kPinHashKey),
                                    kSecureStoreWait);
        co_await probe;
    }
    ParentalControlService parental(*store);
    co_await parental.ensureDefaultPin();
}

}  // namespace

void StartupSequence::addSync(QString name, std::function<void()> step) {
    add(std::move(name), [step = std::move(step)] { return runSync(step); });
}

QStringList StartupSequence::names() const {
    QStringList names;
    for (const Entry& entry : m_steps) names << entry.name;
    return names;
}

namespace {

// The failure of a step as its message. A blocking wait never ends for a coroutine that throws
// (the waiting loop is only told to quit on success), so failures must not escape the wait.
QCoro::Task<std::optional<QString>> failureOf(StartupSequence::Step step) {
    try {
        co_await step();
    } catch (const Error& e) {
        co_return e.message();
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("unknown failure");
    }
    co_return std::nullopt;
}

}  // namespace

int StartupSequence::run(QTextStream& errors) {
    for (const Entry& entry : m_steps) {
        // The event loop is not running yet; waiting runs a local one for this step only.
        const std::optional<QString> failure = QCoro::waitFor(failureOf(entry.step));
        if (failure) {
            errors << "Tessaly Player could not start (" << entry.name << "): " << *failure
                   << Qt::endl;
            return 1;
        }
    }
    return 0;
}

StartupSequence programStartup(StartupContext& context) {
    StartupSequence s;
    s.addSync(QStringLiteral("media engine"), [] {
        // libmpv needs the C numeric locale; the application object has just set the user's.
        std::setlocale(LC_NUMERIC, "C");
        initializeMediaEngine();
    });
    s.addSync(QStringLiteral("graphics"), [] {
        // Must precede the first window; a Vulkan request from the environment would crash.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    });
    // The system back action only exists on mobile platforms: nothing to configure here.
    s.addSync(QStringLiteral("back handling"), [] {});
    s.addSync(QStringLiteral("database engine"), [] { LocalDatabaseService::checkEngine(); });
    s.addSync(QStringLiteral("window control"), [] {
        if (!QGuiApplication::primaryScreen())
            throw Error(QStringLiteral("No display is available (platform \"%1\").")
                            .arg(QGuiApplication::platformName()));
    });
    s.addSync(QStringLiteral("fullscreen controller"), [&context] {
        // No window exists yet: the program starts windowed.
        if (context.fullscreen) context.fullscreen->init(nullptr);
    });
    s.add(QStringLiteral("parental PIN"),
          [&context] { return seedDefaultPin(&context.secureStore()); });
    s.addSync(QStringLiteral("palette"), [&context] {
        context.palette = AppPalette::fromChoiceId(context.preferences().themeChoiceId());
    });
    s.addSync(QStringLiteral("home layout"),
              [&context] { context.homeLayout = context.preferences().homeLayout(); });
    return s;
}

}  // namespace stellacast
