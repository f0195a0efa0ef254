/*
 * Makes the demo's test media by running the ffmpeg program: a live stream cut into HLS segments,
 * and a Matroska movie with two audio tracks and one subtitle track. prepare makes both once in a
 * versioned cache folder through ensureFolder. ensureFolder calls makeLive or makeMovie, and these
 * build the arguments and hand them to runFfmpeg. prepare then reads every segment and the movie
 * into memory. Any failure along the way throws std::runtime_error.
 */
#include "demo_media.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <stdexcept>

namespace stellacast::demo {
namespace {

// Bump when the clips change, so an older cache is not reused.
const QString kMediaVersion = QStringLiteral("v4");

// -y lets ffmpeg overwrite files, and the error log level keeps the merged output down to errors,
// which go into the exception text. ffmpeg gets 10 s to start and 120 s to finish, and a timeout
// counts as a failure.
void runFfmpeg(const QStringList& args, const QString& workDir) {
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(workDir);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y")} +
                     args);
    if (!ffmpeg.waitForStarted(10000))
        throw std::runtime_error("cannot start ffmpeg: is it installed?");
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAll().trimmed().toStdString());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Makes ffmpeg's lavfi device generate the input from a filter graph instead of reading a file.
QStringList lavfiInput(const QString& graph) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

// A running clock in the lower part of the picture, so a moving picture is plain to see.
QString clockFilter(const QString& label) {
    // The first drawtext puts the label in the top-right corner. The second draws the running time
    // as h:m:s, centred at the bottom, with its colon escaped for the filter parser. arg replaces
    // only %1, so "%{pts…}" passes through unchanged.
    return QStringLiteral(
               "drawtext=text='%1':fontsize=20:fontcolor=white:x=w-tw-12:y=12:box=1:"
               "boxcolor=black@0.5,drawtext=text='%{pts\\:hms}':fontsize=36:fontcolor=white:"
               "box=1:boxcolor=black@0.6:x=(w-tw)/2:y=h-th-12")
        .arg(label);
}

QStringList audioCodec(const char* codec) {
    return {QStringLiteral("-c:a"), QLatin1String(codec), QStringLiteral("-b:a"),
            QStringLiteral("64k")};
}

// At 25 frames per second, -g 50 is 2 s. sc_threshold 0 turns off the extra key frames at scene
// cuts, so the interval stays regular.
QStringList videoCodec() {
    // One key frame every 2 seconds, so every HLS segment starts with one.
    return {
        QStringLiteral("-c:v"),        QStringLiteral("libx264"),  QStringLiteral("-preset"),
        QStringLiteral("ultrafast"),   QStringLiteral("-g"),       QStringLiteral("50"),
        QStringLiteral("-keyint_min"), QStringLiteral("50"),       QStringLiteral("-sc_threshold"),
        QStringLiteral("0"),           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

void makeLive(const QString& folder) {
    // hls_time is the whole number of seconds in kSegmentMs. hls_list_size 0 keeps every segment
    // in the list, and the segments are named seg0.ts, seg1.ts and so on, which is how prepare
    // reads them back.
    const QString seconds = QString::number(DemoMedia::kLiveSeconds);
    QStringList args =
        lavfiInput(QStringLiteral("testsrc2=size=320x180:rate=25:duration=") + seconds) +
        lavfiInput(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + seconds);
    args += {QStringLiteral("-vf"), clockFilter(QStringLiteral("LIVE"))};
    args += videoCodec() + audioCodec("mp2");
    args += {QStringLiteral("-f"),
             QStringLiteral("hls"),
             QStringLiteral("-hls_time"),
             QString::number(DemoMedia::kSegmentMs / 1000),
             QStringLiteral("-hls_list_size"),
             QStringLiteral("0"),
             QStringLiteral("-hls_segment_filename"),
             QStringLiteral("seg%d.ts"),
             QStringLiteral("index.m3u8")};
    runFfmpeg(args, folder);
}

// The subtitle file has to exist first, because ffmpeg reads it as the fourth input, by a name
// relative to the working folder.
void makeMovie(const QString& folder) {
    QFile subtitles(folder + QStringLiteral("/subtitles.srt"));
    if (!subtitles.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the subtitle file in the cache folder");
    subtitles.write(
        "1\n00:00:00,500 --> 00:00:05,000\nWelcome to the demo movie.\n\n"
        "2\n00:00:05,500 --> 00:00:11,500\nTwo audio tracks, one subtitle track.\n");
    subtitles.close();
    const QString seconds = QString::number(DemoMedia::kMovieSeconds);
    QStringList args =
        lavfiInput(QStringLiteral("testsrc2=size=320x180:rate=25:duration=") + seconds) +
        lavfiInput(QStringLiteral("sine=frequency=440:duration=") + seconds) +
        lavfiInput(QStringLiteral("sine=frequency=660:duration=") + seconds);
    args += {QStringLiteral("-i"), QStringLiteral("subtitles.srt")};
    args += {QStringLiteral("-filter:v"), clockFilter(QStringLiteral("MOVIE"))};
    // The output takes video from input 0, the two sine tones from inputs 1 and 2, and the
    // subtitles from input 3. The metadata below tags these output streams in the same order.
    for (const char* map : {"0:v", "1:a", "2:a", "3:s"})
        args += {QStringLiteral("-map"), QLatin1String(map)};
    args += videoCodec() + audioCodec("aac");
    args += {QStringLiteral("-c:s"), QStringLiteral("srt")};
    const QList<std::pair<const char*, const char*>> metadata{
        {"-metadata:s:a:0", "language=eng"}, {"-metadata:s:a:0", "title=English"},
        {"-metadata:s:a:1", "language=deu"}, {"-metadata:s:a:1", "title=Deutsch"},
        {"-metadata:s:s:0", "language=eng"}, {"-metadata:s:s:0", "title=English"}};
    for (const auto& [key, value] : metadata) args += {QLatin1String(key), QLatin1String(value)};
    args += QStringLiteral("movie.mkv");
    runFfmpeg(args, folder);
}

// Makes one clip folder unless it is complete. Several demo processes may start at once, so
// making is serialised by a lock file and the folder only gets its final name when complete.
QString ensureFolder(const QDir& cache, const QString& name, void (*make)(const QString&)) {
    // A complete folder is returned without locking. The check is repeated after locking, because
    // another process may have finished the folder while this one waited.
    const QString target = cache.filePath(name);
    if (QFileInfo::exists(target)) return target;
    QLockFile lock(cache.filePath(name + QStringLiteral(".lock")));
    // The stale time of 180 s is longer than runFfmpeg's 120 s limit, so a lock held during a run
    // is not taken as stale.
    lock.setStaleLockTime(180000);
    if (!lock.lock()) throw std::runtime_error("cannot lock the media cache folder");
    if (QFileInfo::exists(target)) return target;
    const QString partial = target + QStringLiteral(".part");
    // Clears any partial folder left by an interrupted run before making the clip again.
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial)) throw std::runtime_error("cannot create " + partial.toStdString());
    make(partial);
    if (!QDir().rename(partial, target))
        throw std::runtime_error("cannot place " + target.toStdString());
    return target;
}

}  // namespace

DemoMedia DemoMedia::prepare(const QString& cacheDir) {
    // The version folder keeps clips made from other settings out of reach.
    const QDir cache(cacheDir + QLatin1Char('/') + kMediaVersion);
    if (!QDir().mkpath(cache.path()))
        throw std::runtime_error("cannot create the cache folder " + cache.path().toStdString());
    const QString live = ensureFolder(cache, QStringLiteral("live"), makeLive);
    const QString movie = ensureFolder(cache, QStringLiteral("movie"), makeMovie);

    DemoMedia media;
    // The number of segments is computed from the constants rather than from the files. A segment
    // that ffmpeg did not write makes readAll throw.
    const int count = kLiveSeconds * 1000 / kSegmentMs;
    for (int i = 0; i < count; ++i)
        media.segments.append(readAll(live + QStringLiteral("/seg%1.ts").arg(i)));
    media.movie = readAll(movie + QStringLiteral("/movie.mkv"));
    return media;
}

}  // namespace stellacast::demo
