/*
 * Runs the command-line tool. Commands are kept in the registry here, and main picks one by the
 * first argument left after any leading --no-cloud flags, then runs it on a Qt event loop.
 * printLine and printError are the shared output helpers; each writes one line, to stdout or to
 * stderr. A command's result becomes the exit status. A thrown Error or std::exception prints its
 * message and gives 1, and a missing or unknown command prints the usage and gives 2.
 */
#include <malloc.h>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <cstdio>

#include "cli_command.h"
#include "cli_manager.h"
#include "core/utils/app_identity.h"
#include "core/utils/error.h"

namespace stellacast::cli {

// A function-local static is built on first use, so registrations made by other files' static
// initialisers find it ready, whatever order those files initialise in.
QList<CliCommand>& commandRegistry() {
    static QList<CliCommand> commands;
    return commands;
}

void printLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void printError(const QString& line) {
    // One line per message, whatever the message holds.
    QString single = line;
    // Replacing \r\n before a lone \n turns "a\r\nb" into "a b" rather than "a\r b".
    single.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray utf8 = single.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

QString takeOption(QStringList& args, const QString& name, const QString& fallback) {
    const int at = args.indexOf(name);
    // A name that is the last argument gets the fallback and stays in args; only its first
    // occurrence is taken.
    if (at < 0 || at + 1 >= args.size()) return fallback;
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

namespace {

void printUsage() {
    printError(QStringLiteral("usage: stellacast-cli [--no-cloud] <command> [arguments]"));
    for (const auto& command : commandRegistry())
        printError(QStringLiteral("  %1").arg(QLatin1String(command.usage)));
}

QCoro::Task<int> runCommand(CliCommand command, QStringList args) {
    try {
        co_return co_await command.run(std::move(args));
    } catch (const Error& error) {
        printError(error.message());
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
    }
    co_return 1;
}

}  // namespace
}  // namespace stellacast::cli

int main(int argc, char** argv) {
    using namespace stellacast::cli;
    // Large buffers (downloaded answers, parsed lists) live only for a moment; with glibc's
    // default their memory would stay with the process once the first of them was freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication app(argc, argv);
    stellacast::applyAppIdentity();
    stellacast::protectAppFolders();
    QStringList args = app.arguments().mid(1);
    // Global options come before the command.
    while (!args.isEmpty() && args.first() == QLatin1String("--no-cloud")) {
        cloudDisabled() = true;
        args.removeFirst();
    }
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    const QString name = args.takeFirst();
    for (const auto& command : commandRegistry()) {
        if (name != QLatin1String(command.name)) continue;
        int status = 1;
        // The command is deferred so it starts once app.exec() runs the loop; status and the
        // references stay valid because main waits in exec() until the command calls exit.
        QTimer::singleShot(0, [&] {
            runCommand(command, args).then([&](int result) {
                status = result;
                std::fflush(stdout);
                QCoreApplication::exit(result);
            });
        });
        app.exec();
        return status;
    }
    printUsage();
    return 2;
}
