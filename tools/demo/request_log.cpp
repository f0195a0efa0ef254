#include "request_log.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

namespace stellacast::demo {
namespace {

const QString kMask = QStringLiteral("***");

bool isCredentialKey(const QString& key) {
    return key.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// Log lines are one line each, whatever a client puts in its headers.
QByteArray printable(QByteArray text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

}  // namespace

QString maskedPath(const QUrl& url) {
    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    // "", kind, user, password, file
    static const QStringList kStreamKinds{QStringLiteral("live"), QStringLiteral("movie"),
                                          QStringLiteral("series")};
    if (segments.size() >= 5 && kStreamKinds.contains(segments.at(1))) {
        segments[2] = kMask;
        segments[3] = kMask;
    }
    QString result = segments.join(QLatin1Char('/'));
    if (url.hasQuery()) {
        QUrlQuery query(url.query(QUrl::FullyEncoded));
        QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        for (auto& [key, value] : items)
            if (isCredentialKey(QUrl::fromPercentEncoding(key.toUtf8()))) value = kMask;
        query.setQueryItems(items);
        result += QLatin1Char('?') + query.query(QUrl::FullyEncoded);
    }
    return result;
}

void logRequest(const QByteArray& method, const QUrl& url, int status,
                const QByteArray& userAgent) {
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' +
                            printable(method) + ' ' + printable(maskedPath(url).toUtf8()) + ' ' +
                            QByteArray::number(status) + " \"" + printable(userAgent) + "\"\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

}  // namespace stellacast::demo
