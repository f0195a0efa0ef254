/*
 * Runs the given stellacast-cloud executable on a port the OS picks and a fresh temporary data
 * folder, then polls its /healthz path until it answers without error, the process exits, or 30
 * seconds pass. isReady reports which of these happened. The destructor stops the process before
 * the data folder member is destroyed.
 */
#pragma once

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace stellacast::test {

// The real stellacast-cloud on a free port of 127.0.0.1 with a private data folder, for as
// long as this object lives.
class CloudServiceProcess {
public:
    explicit CloudServiceProcess(const QString& executable) {
        // Listening on port 0 makes the OS choose a free port; the probe is closed so the child
        // can bind that number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(executable,
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("--data"), m_data.path()});
        m_process.waitForStarted();
        QNetworkAccessManager manager;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QNetworkReply* reply = manager.get(QNetworkRequest(url(QStringLiteral("/healthz"))));
            // If a reply is not finished within 10 seconds, the test macro records a failure and
            // returns from the constructor, so isReady stays false.
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
            const bool healthy = reply->error() == QNetworkReply::NoError;
            reply->deleteLater();
            if (healthy) {
                m_ready = true;
                return;
            }
            QTest::qWait(100);
        }
    }
    ~CloudServiceProcess() {
        m_process.terminate();
        // The process gets 10 seconds to exit after terminate before it is killed.
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }

    bool isReady() const { return m_ready; }
    QUrl url(const QString& path = {}) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};

}  // namespace stellacast::test
