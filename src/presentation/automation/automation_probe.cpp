/*
 * Answers automation requests on a local socket named by STELLACAST_AUTOMATION_SOCKET: each line a
 * client sends gets back one compact JSON line describing the app's state. snapshot gathers the
 * navigator's screen and depth, the open sheets, the dialog, the window, the focused item, and the
 * visible texts and video surfaces. It walks the item tree breadth-first from the window's content
 * item. Hidden or nearly transparent items, and everything beneath them, are left out.
 */
#include "automation_probe.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include "playback/media_engine.h"
#include "playback/video_surface.h"
#include "presentation/providers/app_container.h"
#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/sheets.h"

namespace stellacast {

namespace {

// The longest request line read; a request's content is never looked at, and any line triggers a
// snapshot.
constexpr int kMaxRequestBytes = 256;

// Whether the item and all its ancestors are drawn.
bool isShown(const QQuickItem* item) {
    // Opacity at or under 0.01 counts as hidden; each ancestor's own opacity is checked, not their
    // product.
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0.01) return false;
    return true;
}

QString textOf(const QObject* object) {
    // What a password field holds is never told, only that it holds something.
    const QVariant echo = object->property("echoMode");
    // Any non-zero echoMode masks the text; an empty field still gives an empty string.
    if (echo.isValid() && echo.toInt() != 0)
        return object->property("text").toString().isEmpty() ? QString() : QStringLiteral("•••");
    const QVariant text = object->property("text");
    // A non-string text property, or none at all, gives an empty string.
    return text.typeId() == QMetaType::QString ? text.toString().trimmed() : QString();
}

// The texts of the shown items at and under `root` that lie (at least partly) in `area`.
QJsonArray shownTexts(QQuickItem* root, const QRectF& area, int limit) {
    QJsonArray texts;
    QList<QQuickItem*> pending{root};
    // The limit counts distinct texts kept, not items visited; a repeated text is kept once.
    while (!pending.isEmpty() && texts.size() < limit) {
        QQuickItem* item = pending.takeFirst();
        if (!item || !isShown(item)) continue;
        const QString text = textOf(item);
        if (!text.isEmpty()) {
            // The box is in scene coordinates, as is the area, which the snapshot passes as the
            // window's rectangle.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (box.intersects(area) && !texts.contains(text)) texts.append(text);
        }
        pending.append(item->childItems());
    }
    return texts;
}

// The item the user sees as focused: the focus frame around the focused control when there is
// one (rows and tiles draw it), else a list's current row, else the focused item itself.
QQuickItem* shownFocus(QQuickItem* item) {
    int levels = 0;
    // Checks the item and at most three of its ancestors.
    for (QQuickItem* up = item; up && levels < 4; up = up->parentItem(), ++levels)
        if (up->objectName() == QLatin1String("TvFocusHighlight")) return up;
    // Only a QQuickItem "currentItem" counts; a null one falls through to the item itself.
    if (auto* current = qvariant_cast<QQuickItem*>(item->property("currentItem"))) return current;
    return item;
}

QJsonObject describeFocus(QQuickItem* item, const QRectF& area) {
    QJsonObject focus;
    if (!item) return focus;
    focus[QStringLiteral("type")] = QString::fromLatin1(item->metaObject()->className());
    focus[QStringLiteral("name")] = item->objectName();
    focus[QStringLiteral("text")] = textOf(item);
    QQuickItem* shown = shownFocus(item);
    // Rows, tiles and fields name themselves by one of these.
    for (QQuickItem* named : {item, shown})
        for (const char* name : {"label", "title", "key", "placeholderText"}) {
            // Values from the shown focus are read second, so they override the focused item's own
            // when both have the key.
            const QVariant value = named->property(name);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                focus[QString::fromLatin1(name)] = value.toString();
        }
    // Taken under the shown focus, so a focus frame reports the texts of the control it surrounds;
    // at most 12.
    focus[QStringLiteral("texts")] = shownTexts(shown, area, 12);
    // Whether the focused row or tile is the chosen one (a sheet's choice, a switch).
    int levels = 0;
    for (QQuickItem* up = item; up && levels < 4; up = up->parentItem(), ++levels) {
        const QVariant selected = up->property("selected");
        const QVariant checked = up->property("checked");
        // A boolean "selected" wins over "checked"; the nearest of the item and its three
        // ancestors with either one sets the key.
        const QVariant& mark = selected.typeId() == QMetaType::Bool ? selected : checked;
        if (mark.typeId() == QMetaType::Bool) {
            focus[QStringLiteral("selected")] = mark.toBool();
            break;
        }
    }
    QJsonArray path;
    // Names run from the nearest parent outward; unnamed parents are skipped.
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem())
        if (!parent->objectName().isEmpty()) path.append(parent->objectName());
    focus[QStringLiteral("path")] = path;
    return focus;
}

QJsonArray describeVideo(QQuickItem* root) {
    QJsonArray surfaces;
    QList<QQuickItem*> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item || !isShown(item)) continue;
        // Surfaces without an engine are skipped.
        if (auto* surface = qobject_cast<VideoSurface*>(item); surface && surface->engine()) {
            const MediaEngineState state = surface->engine()->state();
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // A video width not yet known is written as 0; the rectangle is the item's, in scene
            // coordinates.
            surfaces.append(QJsonObject{
                {QStringLiteral("playing"), state.playing},
                {QStringLiteral("buffering"), state.buffering},
                {QStringLiteral("positionMs"), qint64(state.position.count())},
                {QStringLiteral("durationMs"), qint64(state.duration.count())},
                {QStringLiteral("videoWidth"), state.width.value_or(0)},
                {QStringLiteral("x"), box.x()},
                {QStringLiteral("y"), box.y()},
                {QStringLiteral("width"), box.width()},
                {QStringLiteral("height"), box.height()},
            });
        }
        pending.append(item->childItems());
    }
    return surfaces;
}

}  // namespace

AutomationProbe::AutomationProbe(AppContainer& container, QQuickWindow* window, QObject* parent)
    : QObject(parent), m_container(container), m_window(window) {}

AutomationProbe* AutomationProbe::startIfRequested(AppContainer& container, QQuickWindow* window,
                                                   QObject* parent) {
    const QString path = qEnvironmentVariable("STELLACAST_AUTOMATION_SOCKET");
    // Without the variable or a window, no probe is made.
    if (path.isEmpty() || !window) return nullptr;
    auto* probe = new AutomationProbe(container, window, parent);
    if (!probe->listen(path)) {
        delete probe;
        return nullptr;
    }
    return probe;
}

bool AutomationProbe::listen(const QString& path) {
    m_server = new QLocalServer(this);
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left at the path is removed first so listen can bind it.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        QTextStream(stderr) << "The automation probe cannot listen on " << path << ": "
                            << m_server->errorString() << Qt::endl;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            // Each client deletes itself on disconnect; the lambdas use it as context object, so
            // they go with it.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                while (client->canReadLine()) {
                    client->readLine(kMaxRequestBytes);
                    client->write(snapshot());
                    client->write("\n");
                }
                // A line longer than any request is dropped rather than buffered.
                if (client->bytesAvailable() > kMaxRequestBytes) client->abort();
            });
        }
    });
    return true;
}

QByteArray AutomationProbe::snapshot() const {
    QJsonObject state;
    if (Navigator* navigator = m_container.navigator()) {
        state[QStringLiteral("screen")] = navigator->property("currentScreen").toString();
        state[QStringLiteral("depth")] = navigator->depth();
    }
    QJsonArray sheets;
    if (Sheets* open = m_container.sheets()) {
        // The topmost sheet by the name of its view file.
        const QUrl view = open->property("view").toUrl();
        // Only the topmost sheet is named, though sheetCount gives how many are open; a view at
        // "qrc:/sheets/AudioSheet.qml" is named "AudioSheet".
        if (open->openCount() > 0) sheets.append(QFileInfo(view.path()).completeBaseName());
        state[QStringLiteral("sheetCount")] = open->openCount();
    }
    state[QStringLiteral("sheets")] = sheets;
    if (Dialogs* dialogs = m_container.dialogs()) {
        state[QStringLiteral("dialog")] = QJsonObject{
            {QStringLiteral("open"), dialogs->property("open").toBool()},
            {QStringLiteral("title"), dialogs->property("title").toString()},
            {QStringLiteral("message"), dialogs->property("message").toString()},
        };
    }
    // Without a window, the window, focus, texts and video keys are absent.
    if (m_window) {
        const QRectF area(0, 0, m_window->width(), m_window->height());
        state[QStringLiteral("window")] =
            QJsonObject{{QStringLiteral("width"), m_window->width()},
                        {QStringLiteral("height"), m_window->height()},
                        {QStringLiteral("active"), m_window->isActive()}};
        // With no item focused, focus is an empty object.
        state[QStringLiteral("focus")] = describeFocus(m_window->activeFocusItem(), area);
        // Up to 400 distinct texts from the whole window.
        state[QStringLiteral("texts")] = shownTexts(m_window->contentItem(), area, 400);
        state[QStringLiteral("video")] = describeVideo(m_window->contentItem());
    }
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

}  // namespace stellacast
