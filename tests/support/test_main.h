#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "core/utils/app_identity.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace stellacast::test {

// Points HOME's XDG folders at a private temporary folder for the life of one test process,
// so no test ever reads or writes the real user's data.
class TestEnvironment {
public:
    TestEnvironment() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = m_root.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(dir);
            qputenv(name, dir.toUtf8());
        }
    }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

// Under the sanitizers: Mesa unloads its software driver when the display closes, before the
// leak check runs, and LeakSanitizer cannot name a module that is gone, so the driver's own
// one-time allocations could not be told apart from ours. Pinning it keeps it mapped to the end.
inline void keepGraphicsDriverForLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace stellacast::test

// Like QTEST_MAIN, with private XDG folders and the application's identity applied.
#define STELLACAST_TEST_MAIN(TestClass)                  \
    int main(int argc, char** argv) {                    \
        stellacast::test::TestEnvironment environment;   \
        QGuiApplication app(argc, argv);                 \
        stellacast::applyAppIdentity();                  \
        TestClass test;                                  \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        const int status = QTest::qExec(&test, argc, argv); \
        stellacast::test::keepGraphicsDriverForLeakCheck(); \
        return status;                                   \
    }
