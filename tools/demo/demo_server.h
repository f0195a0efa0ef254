#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <memory>

#include "demo_catalogue.h"
#include "demo_images.h"
#include "demo_media.h"
#include "ts_loop.h"
#include "xtream_api.h"

namespace stellacast::demo {

struct HttpReply;

// The demo source's HTTP side: the M3U playlist, the Xtream Codes player API, the pictures and
// the streams, all on one port of 127.0.0.1. Every request is logged on stdout.
class DemoServer : public QAbstractHttpServer {
public:
    DemoServer(DemoMedia media, DemoAccount account, quint16 port, QObject* parent = nullptr);

    QString base() const { return m_base; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    HttpReply route(const QHttpServerRequest& request, const QStringList& segments);
    HttpReply streamAddress(const QHttpServerRequest& request, const QStringList& segments);
    HttpReply media(MediaKind kind, const QHttpServerRequest& request);
    HttpReply image(const QString& kind, const QString& file);
    HttpReply segment(const QString& file) const;
    HttpReply index() const;

    DemoCatalogue m_catalogue;
    DemoMedia m_media;
    TsLoop m_live;
    DemoAccount m_account;
    QString m_base;
    XtreamApi m_api;
    DemoImages m_images;
    QByteArray m_playlist;
};

}  // namespace stellacast::demo
