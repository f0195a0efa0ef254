#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The pure rules that read one M3U line. Lines arrive without their terminator and untrimmed.
namespace stellacast::m3u {

// True for lines of 7 or more characters that start with http://, https://, rtmp://, rtsp://,
// rtp:// or udp:// (lower case only).
bool isUrl(QStringView line);

// The display name taken from a stream address: its last path segment (percent-decoded) or its
// host, without a trailing ".ext"; "Channel" when the address cannot be read.
QString nameFromUrl(QStringView url);

// The trimmed title after the last comma of an #EXTINF line, or nothing.
std::optional<QString> extinfoName(QStringView line);

// The attributes of one #EXTINF line, each found anywhere in the line with the attribute name's
// letter case ignored; a double-quoted value wins over a single-quoted one.
struct ExtinfAttributes {
    std::optional<QStringView> name;   // tvg-name
    std::optional<QStringView> logo;   // tvg-logo
    std::optional<QStringView> group;  // group-title, else tvg-group: trimmed, empty is none
};
ExtinfAttributes readExtinfAttributes(QStringView line);

// group-title="…", group-title='…', tvg-group="…", tvg-group='…' in this order; trimmed, empty
// counts as none.
std::optional<QString> extractGroup(QStringView line);

// The trimmed group of a "#EXTGRP:" line (matched as ^#EXTGRP:\s*(.*)$), or nothing when the
// line is no such line. The capture may be empty.
std::optional<QStringView> extgrpGroup(QStringView line);

}  // namespace stellacast::m3u
