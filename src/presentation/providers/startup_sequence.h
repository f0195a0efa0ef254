#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "core/theme/app_palette.h"
#include "data/models/enums.h"

class QTextStream;

namespace stellacast {

class AppPreferencesService;
class SecureStore;
class WindowFullscreenController;

// The program's start-up: named steps run strictly one after the other, each finishing
// (waiting if it must) before the next begins. The first failing step ends start-up; its error
// goes to the error output and nothing after it runs.
class StartupSequence {
public:
    using Step = std::function<QCoro::Task<void>()>;

    void add(QString name, Step step);
    void addSync(QString name, std::function<void()> step);
    QStringList names() const;

    // Runs every step. Returns 0 when all succeeded, else 1 after reporting on `errors`.
    int run(QTextStream& errors);

private:
    struct Entry {
        QString name;
        Step step;
    };
    QList<Entry> m_steps;
};

// How long start-up waits for the keyring before it goes on without one.
inline constexpr std::chrono::milliseconds kSecureStoreWait{3000};

// What start-up needs from the rest of the program and what it hands to the app root.
struct StartupContext {
    std::function<SecureStore&()> secureStore;
    std::function<AppPreferencesService&()> preferences;
    WindowFullscreenController* fullscreen = nullptr;

    // Results, filled by the steps.
    std::optional<AppPalette> palette;
    std::optional<HomeLayout> homeLayout;
};

// The program's own steps, in their fixed order. The application object must exist.
StartupSequence programStartup(StartupContext& context);

}  // namespace stellacast
