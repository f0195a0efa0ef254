#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace stellacast::test {

// A real stellacast-demo process on a free port of 127.0.0.1, for tests that need a whole
// source: M3U, Xtream Codes account, pictures and streams. Its clips are made once into the
// test media folder and shared by every test that starts one.
class DemoSourceProcess {
public:
    // Starts `program` with `extraArgs` and waits until it serves; throws stellacast::Error
    // with its output when it does not.
    DemoSourceProcess(const QString& program, const QStringList& extraArgs = {});
    ~DemoSourceProcess();

    DemoSourceProcess(const DemoSourceProcess&) = delete;
    DemoSourceProcess& operator=(const DemoSourceProcess&) = delete;

    quint16 port() const { return m_port; }
    QString base() const;  // "http://127.0.0.1:PORT"
    // Everything written to stdout so far (the request log).
    QByteArray output();

    // The cache folder the tests' demo processes share.
    static QString cacheDir();

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

}  // namespace stellacast::test
