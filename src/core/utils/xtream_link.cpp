#include "core/utils/xtream_link.h"

#include <QByteArrayList>
#include <QHash>
#include <QUrl>

namespace stellacast {

namespace {

// Query parameters decoded as a form would send them: "+" is a space, then percent-decoding.
// A name that occurs more than once keeps its last value; a part without "=" has empty text.
QHash<QString, QString> queryParameters(const QUrl& url) {
    QHash<QString, QString> parameters;
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    if (query.isEmpty()) return parameters;
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    for (const QByteArray& part : query.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype equals = part.indexOf('=');
        if (equals == 0) continue;
        if (equals < 0)
            parameters.insert(decode(part), QString());
        else
            parameters.insert(decode(part.left(equals)), decode(part.mid(equals + 1)));
    }
    return parameters;
}

int defaultPort(const QString& scheme) {
    return scheme == QLatin1String("https") ? 443 : 80;
}

}  // namespace

std::optional<XtreamCredentials> tryExtractXtreamCredentials(const QString& link) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;

    const QUrl url(trimmed);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty()) return std::nullopt;

    const auto parameters = queryParameters(url);
    const auto username = parameters.constFind(QStringLiteral("username"));
    const auto password = parameters.constFind(QStringLiteral("password"));
    if (username == parameters.cend() || username->trimmed().isEmpty()) return std::nullopt;
    if (password == parameters.cend() || password->trimmed().isEmpty()) return std::nullopt;

    // An IPv6 address needs its brackets back to form an address again.
    QString base =
        scheme + QStringLiteral("://") +
        (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    const int port = url.port(-1);
    if (port != -1 && port != defaultPort(scheme)) base += QLatin1Char(':') + QString::number(port);
    return XtreamCredentials{base, *username, *password};
}

}  // namespace stellacast
