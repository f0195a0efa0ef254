#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>

namespace stellacast::cli {

// One command of stellacast-cli. run() gets the arguments after the command's name and
// returns the exit status; an Error it throws is printed as one line on stderr (exit 1).
struct CliCommand {
    const char* name;
    const char* usage;
    std::function<QCoro::Task<int>(QStringList args)> run;
};

QList<CliCommand>& commandRegistry();

struct CliCommandRegistration {
    explicit CliCommandRegistration(CliCommand command) {
        commandRegistry().append(std::move(command));
    }
};

// Writes one line to stdout / stderr.
void printLine(const QByteArray& line);
void printError(const QString& line);

// Reads "--name value" options out of args (removing them); the rest stay positional.
QString takeOption(QStringList& args, const QString& name, const QString& fallback = {});

}  // namespace stellacast::cli
