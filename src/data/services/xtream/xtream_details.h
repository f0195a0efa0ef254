#pragma once

#include <QByteArray>

#include <QList>
#include <QString>
#include <optional>
#include "data/services/xtream/xtream_body.h"

#include "data/models/channel.h"
#include "data/models/content_details.h"
#include "data/services/xtream/xtream_account.h"

// Series episodes and movie / series details from Xtream Codes answers. Pure functions of the
// answer's bytes, safe on any thread; a body of the wrong shape gives the empty answer.
namespace stellacast::xtream {

// What the episodes of one series are made with.
struct EpisodeParams {
    XtreamAccount account;
    QString playlistId;
    QString seriesId;
    QString seriesTitle;
    std::optional<QString> coverFallback;
    std::optional<QString> groupName;
};
QList<ChannelItem> episodesFrom(XtreamBody body, const EpisodeParams& params);

// requireInfo: only a body with an "info" object gives details (the series form).
std::optional<ContentDetails> contentDetailsFrom(XtreamBody body, bool requireInfo);

}  // namespace stellacast::xtream
