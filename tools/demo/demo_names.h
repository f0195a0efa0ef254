#pragma once

#include <QString>
#include <QStringList>

namespace stellacast::demo {

// Deterministic word material for the demo catalogue: the same inputs always give the same
// names, so the catalogue is identical on every run and every machine.

// A well-mixed 32-bit value from a seed (for picking words, ratings, colours).
quint32 mixSeed(quint32 seed);

struct LiveGroupPlan {
    QString name;
    int size = 0;
};
// The live groups in display order, with how many channels each holds.
QList<LiveGroupPlan> liveGroupPlans();
// The name of the index-th channel of a live group (unique within the group).
QString liveChannelName(int group, int index);

QStringList movieCategoryNames();
// A movie title for a global movie number; unique for numbers below movieTitleCount().
QString movieTitle(int number);
int movieTitleCount();

QStringList seriesCategoryNames();
QString seriesTitle(int number);

// A plot of two sentences about a title, a genre and a cast of three to five names.
QString plotFor(const QString& title, const QString& genre, quint32 seed);
QStringList castFor(quint32 seed);
QString directorFor(quint32 seed);

// A programme title and its description for a live channel's guide slot.
QString programmeTitle(const QString& groupName, quint32 seed);
QString programmeDescription(const QString& title, const QString& channelName);

}  // namespace stellacast::demo
