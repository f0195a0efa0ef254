#include "data/services/playlist_parser/m3u_line_rules.h"

#include <QHostAddress>

#include "data/services/playlist_parser/text_scan.h"

namespace stellacast::m3u {

using namespace text;

bool isUrl(QStringView line) {
    if (line.size() < 7) return false;
    for (const std::u16string_view scheme :
         {u"http://", u"https://", u"rtmp://", u"rtsp://", u"rtp://", u"udp://"})
        if (startsWith(line, scheme)) return true;
    return false;
}

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// %XX escapes become bytes read as UTF-8; a '%' without two hex digits stays as it is.
QString percentDecoded(QStringView s) {
    if (!s.contains(u'%')) return s.toString();
    const QByteArray utf8 = s.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const int high = i + 2 < utf8.size() ? hexValue(char16_t(uchar(utf8[i + 1]))) : -1;
        const int low = i + 2 < utf8.size() ? hexValue(char16_t(uchar(utf8[i + 2]))) : -1;
        if (utf8[i] == '%' && high >= 0 && low >= 0) {
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(utf8[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

// \.\w+$ removed: the last '.' when only word characters (at least one) follow it.
QString withoutExtension(QString name) {
    qsizetype i = name.size();
    while (i > 0 && isWordChar(name[i - 1].unicode())) --i;
    if (i < name.size() && i > 0 && name[i - 1] == u'.') name.truncate(i - 1);
    return name;
}

// The host of an authority ("user@host:port"), or nothing when it cannot be read.
std::optional<QString> hostOf(QStringView authority) {
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostPort = at >= 0 ? authority.sliced(at + 1) : authority;
    QStringView host;
    QStringView port;
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0) return std::nullopt;
        host = hostPort.sliced(1, close - 1);
        const QStringView rest = hostPort.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (rest[0] != u':') return std::nullopt;
            port = rest.sliced(1);
        }
        QHostAddress address;
        if (!address.setAddress(host.toString()) ||
            address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else {
        const qsizetype colon = hostPort.lastIndexOf(u':');
        host = colon >= 0 ? hostPort.first(colon) : hostPort;
        if (colon >= 0) port = hostPort.sliced(colon + 1);
        if (host.contains(u'[') || host.contains(u']') || host.contains(u':')) return std::nullopt;
    }
    if (digitRun(port, 0) != port.size()) return std::nullopt;
    QString lowered = host.toString();
    for (qsizetype i = 0; i < lowered.size(); ++i)
        lowered[i] = QChar(asciiLower(lowered[i].unicode()));
    return lowered;
}

// The attributes an #EXTINF line is read for, each in a double- and a single-quoted form.
enum Attribute { tvgName, tvgLogo, groupTitle, tvgGroup, attributeCount };
constexpr std::u16string_view kAttributeNames[attributeCount] = {u"tvg-name", u"tvg-logo",
                                                                 u"group-title", u"tvg-group"};

// name="value" and name='value' for every attribute, found in one pass over the '=' signs.
// Each form's first occurrence decides: a later occurrence of the same form could only match if
// the first did, because its own opening quote would close the first value.
struct AttributeScan {
    std::optional<QStringView> values[attributeCount][2];  // [attribute][double, single]
    bool decided[attributeCount][2] = {};

    explicit AttributeScan(QStringView line) {
        // indexOf runs Qt's vectorised character search; the lines are a few hundred characters.
        for (qsizetype eq = line.indexOf(u'='); eq >= 0 && eq + 1 < line.size();
             eq = line.indexOf(u'=', eq + 1)) {
            const char16_t quote = line[eq + 1].unicode();
            if (quote != u'"' && quote != u'\'') continue;
            const int form = quote == u'"' ? 0 : 1;
            for (int a = 0; a < attributeCount; ++a) {
                if (decided[a][form]) continue;
                const auto& name = kAttributeNames[a];
                if (!wordAt(line, eq - qsizetype(name.size()), name)) continue;
                decided[a][form] = true;
                const qsizetype close = line.indexOf(QChar(quote), eq + 2);
                if (close >= 0) values[a][form] = line.sliced(eq + 2, close - eq - 2);
            }
        }
    }

    std::optional<QStringView> value(Attribute a) const {
        return values[a][0] ? values[a][0] : values[a][1];
    }

    std::optional<QStringView> group() const {
        auto found = value(groupTitle);
        if (!found) found = value(tvgGroup);
        if (!found) return std::nullopt;
        const QStringView group = trimmed(*found);
        if (group.isEmpty()) return std::nullopt;
        return group;
    }
};

}  // namespace

QString nameFromUrl(QStringView url) {
    const qsizetype schemeEnd = url.indexOf(u"://");
    if (schemeEnd <= 0) return QStringLiteral("Channel");
    const QStringView rest = url.sliced(schemeEnd + 3);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?' &&
           rest[authorityEnd] != u'#')
        ++authorityEnd;
    const auto host = hostOf(rest.first(authorityEnd));
    if (!host) return QStringLiteral("Channel");

    QStringView path = rest.sliced(authorityEnd);
    const qsizetype pathEnd = [&] {
        for (qsizetype i = 0; i < path.size(); ++i)
            if (path[i] == u'?' || path[i] == u'#') return i;
        return path.size();
    }();
    path = path.first(pathEnd);
    if (path.startsWith(u'/')) path = path.sliced(1);
    // No segments: the path was empty or a single "/"; otherwise the last one, even if empty.
    const QString name =
        path.isEmpty() ? *host : percentDecoded(path.sliced(path.lastIndexOf(u'/') + 1));
    return withoutExtension(name);
}

std::optional<QString> extinfoName(QStringView line) {
    const qsizetype comma = line.lastIndexOf(u',');
    if (comma < 0 || comma == line.size() - 1) return std::nullopt;
    const QStringView name = trimmed(line.sliced(comma + 1));
    if (name.isEmpty()) return std::nullopt;
    return name.toString();
}

ExtinfAttributes readExtinfAttributes(QStringView line) {
    const AttributeScan scan(line);
    return {scan.value(tvgName), scan.value(tvgLogo), scan.group()};
}

std::optional<QString> extractGroup(QStringView line) {
    const auto group = AttributeScan(line).group();
    if (!group) return std::nullopt;
    return group->toString();
}

std::optional<QStringView> extgrpGroup(QStringView line) {
    if (!startsWith(line, u"#EXTGRP:")) return std::nullopt;
    const QStringView value = line.sliced(skipSpaces(line, 8));
    // "." does not match line terminators, so "(.*)$" fails when one is left in the value.
    for (const QChar c : value)
        if (c == u'\u2028' || c == u'\u2029' || c == u'\n' || c == u'\r') return std::nullopt;
    return trimmed(value);
}

}  // namespace stellacast::m3u
