/*
 * Starts a stellacast-demo program on port 0 with the shared cache folder and reads its standard
 * output until a "serving on" line names the port it bound. All output read so far is kept, so
 * output() can return the whole request log. Startup waits up to two minutes and throws an Error
 * with the stderr text if the line never comes or the process ends first.
 */
#include "demo_source_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>

#include "core/utils/error.h"

namespace stellacast::test {

QString DemoSourceProcess::cacheDir() {
    // A non-empty environment variable picks the base folder; otherwise the system temp folder is
    // used, and "/demo-cache" is appended either way.
    QString dir = qEnvironmentVariable("STELLACAST_TEST_MEDIA_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("stellacast-test-media"));
    return dir + QStringLiteral("/demo-cache");
}

DemoSourceProcess::DemoSourceProcess(const QString& program, const QStringList& extraArgs) {
    m_process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                         QStringLiteral("--cache-dir"), cacheDir()} +
                                 extraArgs);
    // The first start makes the clips with ffmpeg; later starts take a moment.
    static const QRegularExpression serving(
        QStringLiteral("serving on http://127\\.0\\.0\\.1:(\\d+)"));
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        // Output is accumulated rather than matched per read, because the serving line may arrive
        // split across reads.
        m_output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = serving.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return;
        }
    }
    const QByteArray errors = m_process.readAllStandardError();
    throw Error(QStringLiteral("stellacast-demo did not start: ") + QString::fromUtf8(errors));
}

DemoSourceProcess::~DemoSourceProcess() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString DemoSourceProcess::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QByteArray DemoSourceProcess::output() {
    // Waits up to 50 ms for new output, so a request made just before has a chance to appear in
    // the log.
    m_process.waitForReadyRead(50);
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

}  // namespace stellacast::test
