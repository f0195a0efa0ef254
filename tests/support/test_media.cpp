#include "test_media.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "core/utils/error.h"

namespace stellacast::test {
namespace {

QString mediaDir() {
    QString dir = qEnvironmentVariable("STELLACAST_TEST_MEDIA_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("stellacast-test-media"));
    QDir().mkpath(dir);
    return dir;
}

void runFfmpeg(const QStringList& args, const QString& workDir) {
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(workDir);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y")} +
                     args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        throw Error(QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll()));
}

// Makes `name` in the media folder with make(tmpName) unless it exists; several test processes
// may ask at once, so making is serialised by a lock file and ends with an atomic rename.
template <typename Make>
QString ensure(const QString& name, Make make) {
    const QDir dir(mediaDir());
    const QString target = dir.filePath(name);
    if (QFileInfo::exists(target)) return target;
    // The lock file lives beside the target, so its folder must exist before the lock is taken;
    // a lock that could not be created would let two processes make the same file at once.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QLockFile lock(dir.filePath(name + QStringLiteral(".lock")));
    lock.setStaleLockTime(120000);
    if (!lock.lock()) throw Error(QStringLiteral("cannot lock the making of ") + target);
    if (!QFileInfo::exists(target)) make(dir, target);
    return target;
}

}  // namespace

QString TestMedia::clip() {
    return ensure(QStringLiteral("clip.mkv"), [](const QDir& dir, const QString& target) {
        const QString srt = dir.filePath(QStringLiteral("clip-subs.srt"));
        QFile subs(srt);
        if (!subs.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("cannot write ") + srt);
        subs.write("1\n00:00:00,000 --> 00:00:12,000\nHello subtitles\n");
        subs.close();
        const QString partial = target + QStringLiteral(".part.mkv");
        const QString seconds = QString::number(kSeconds);
        runFfmpeg({QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
                       .arg(kWidth)
                       .arg(kHeight)
                       .arg(seconds),
                   QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:duration=") + seconds,
                   QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=880:duration=") + seconds,
                   QStringLiteral("-i"),
                   srt,
                   QStringLiteral("-map"),
                   QStringLiteral("0:v"),
                   QStringLiteral("-map"),
                   QStringLiteral("1:a"),
                   QStringLiteral("-map"),
                   QStringLiteral("2:a"),
                   QStringLiteral("-map"),
                   QStringLiteral("3:s"),
                   QStringLiteral("-c:v"),
                   QStringLiteral("libx264"),
                   QStringLiteral("-preset"),
                   QStringLiteral("ultrafast"),
                   QStringLiteral("-g"),
                   QStringLiteral("25"),
                   QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"),
                   QStringLiteral("-c:a"),
                   QStringLiteral("aac"),
                   QStringLiteral("-b:a"),
                   QStringLiteral("32k"),
                   QStringLiteral("-c:s"),
                   QStringLiteral("srt"),
                   QStringLiteral("-metadata:s:a:0"),
                   QStringLiteral("language=eng"),
                   QStringLiteral("-metadata:s:a:0"),
                   QStringLiteral("title=English"),
                   QStringLiteral("-metadata:s:a:1"),
                   QStringLiteral("language=deu"),
                   QStringLiteral("-metadata:s:a:1"),
                   QStringLiteral("title=Deutsch"),
                   QStringLiteral("-metadata:s:s:0"),
                   QStringLiteral("language=eng"),
                   QStringLiteral("-metadata:s:s:0"),
                   QStringLiteral("title=Captions"),
                   partial},
                  dir.path());
        if (!QFile::rename(partial, target)) throw Error(QStringLiteral("cannot place ") + target);
    });
}

QString TestMedia::hlsFolder() {
    const QString clipPath = clip();
    const QString playlist =
        ensure(QStringLiteral("hls/stream.m3u8"), [&](const QDir& dir, const QString& target) {
            const QString folder = dir.filePath(QStringLiteral("hls"));
            QDir().mkpath(folder);
            const QString partial = folder + QStringLiteral("/stream.part.m3u8");
            runFfmpeg(
                {QStringLiteral("-i"), clipPath, QStringLiteral("-map"), QStringLiteral("0:v"),
                 QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-c"),
                 QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("hls"),
                 QStringLiteral("-hls_time"), QStringLiteral("2"), QStringLiteral("-hls_list_size"),
                 QStringLiteral("0"), QStringLiteral("-hls_segment_filename"),
                 QStringLiteral("seg%d.ts"), QStringLiteral("stream.part.m3u8")},
                folder);
            if (!QFile::rename(partial, target))
                throw Error(QStringLiteral("cannot place ") + target);
        });
    return QFileInfo(playlist).absolutePath();
}

QString TestMedia::firstFramePng() {
    const QString clipPath = clip();
    return ensure(QStringLiteral("clip-first-frame.png"),
                  [&](const QDir& dir, const QString& target) {
                      const QString partial = target + QStringLiteral(".part.png");
                      runFfmpeg({QStringLiteral("-i"), clipPath, QStringLiteral("-frames:v"),
                                 QStringLiteral("1"), partial},
                                dir.path());
                      if (!QFile::rename(partial, target))
                          throw Error(QStringLiteral("cannot place ") + target);
                  });
}

}  // namespace stellacast::test
