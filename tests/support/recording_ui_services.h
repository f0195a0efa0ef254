#pragma once

#include <QList>
#include <QQueue>
#include <QStringList>

#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/sheets.h"

namespace stellacast::test {

// Dialogs that record every question and answer from a queue of prepared answers
// (no answer prepared: the dialog is dismissed, which answers no).
class RecordingDialogs : public Dialogs {
public:
    QList<Confirmation> asked;
    QQueue<bool> answers;

    QCoro::Task<bool> confirm(Confirmation confirmation) override {
        asked.append(confirmation);
        co_return answers.isEmpty() ? false : answers.dequeue();
    }
};

struct RecordedNotice {
    QString text;
    std::chrono::milliseconds duration;
    bool clearPrevious;
    Notices::Decoration decoration = Notices::Decoration::none;
};

class RecordingNotices : public Notices {
public:
    QList<RecordedNotice> shown;
    void show(const QString& text, std::chrono::milliseconds duration,
              bool clearPrevious) override {
        shown.append({text, duration, clearPrevious});
    }
    void showDecorated(const QString& text, std::chrono::milliseconds duration,
                       Decoration decoration) override {
        shown.append({text, duration, true, decoration});
    }
};

// A navigator that records pushes; a pushed screen "returns" the next prepared result at once.
class RecordingNavigator : public Navigator {
public:
    QList<Route> pushed;
    QList<Route> roots;
    QQueue<QVariant> results;
    int pops = 0;

    QCoro::Task<QVariant> push(Route route) override {
        pushed.append(route);
        co_return results.isEmpty() ? QVariant() : results.dequeue();
    }
    void pop(QVariant) override { ++pops; }
    void replaceRoot(Route route) override { roots.append(route); }
    int depth() const override { return 1 + int(pushed.size()) - pops; }
    // The ids of the entries the full player was opened with, in push order.
    QStringList playedIds() const {
        QStringList ids;
        for (const Route& route : pushed)
            if (route.screen() == Screen::Player)
                ids << route.arguments().value(QStringLiteral("entry")).toMap().value(
                    QStringLiteral("id")).toString();
        return ids;
    }
};

// Sheets that record what was opened; an opened sheet closes at once with the next prepared
// result (none prepared: dismissed).
class RecordingSheets : public Sheets {
public:
    QList<Route> opened;
    QQueue<QVariant> results;
    int closed = 0;

    QCoro::Task<QVariant> open(Route sheet) override {
        opened.append(sheet);
        co_return results.isEmpty() ? QVariant() : results.dequeue();
    }
    void close(QVariant) override { ++closed; }
    int openCount() const override { return 0; }
};

}  // namespace stellacast::test
