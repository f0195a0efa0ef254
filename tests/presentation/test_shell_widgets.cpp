/*
 * Renders small QML snippets of the app's shell widgets in a real window and checks their
 * behaviour through the item tree: focus highlights, a delayed picture, shimmer placeholders, the
 * confirm dialog, the notice bar and the splash layout. One container is built for the whole run
 * and registered before any view exists. show() then writes each snippet to a temporary file with
 * the imports prepended, loads it in a fresh view sized to the window, and waits for the window to
 * appear. Items are found by walking the tree and matching class names, and cleanup() destroys the
 * view after every test.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include "await_task.h"
#include "fixture_http_server.h"
#include "data/services/app_preferences_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/app_colors.h"
#include "presentation/services/app_dialogs.h"
#include "presentation/services/app_notices.h"
#include "test_main.h"
#include "test_pictures.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

namespace {

// Matches by prefix of the meta-object class name. A type declared in QML, whose class name the
// engine may extend with a generated suffix, still matches its plain name, and a built-in item
// matches its C++ class name such as QQuickRectangle.
bool isA(const QObject* object, const char* qmlType) {
    return QString::fromLatin1(object->metaObject()->className())
        .startsWith(QLatin1String(qmlType));
}

// Walks the descendants depth first, not the root itself: each child is listed before its own
// descendants, and siblings keep childItems order. last() therefore gives the final match in that
// walk, which the tests use to pick a highlight's frame.
QList<QQuickItem*> itemsOfType(QQuickItem* root, const char* qmlType) {
    QList<QQuickItem*> found;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (isA(child, qmlType)) found << child;
        found << itemsOfType(child, qmlType);
    }
    return found;
}

}  // namespace

class TestShellWidgets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQuickView> m_view;

    // Returns null on any failure: the file cannot be written, the load reports errors (printed as
    // warnings), or the window is never exposed. Every caller checks the result first. Each call
    // replaces, and so destroys, the previous view.
    QQuickItem* show(const QByteArray& qml, QSize size = {600, 400}) {
        const QString path = m_dir.filePath(QStringLiteral("Case.qml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return nullptr;
        // Prepending the imports lets each snippet use Qt Quick and the app's module types without
        // its own import lines.
        file.write("import QtQuick\nimport Stellacast\n" + qml);
        file.close();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root item takes the window's size, which the geometry tests rely on when they
        // compute positions from the size given to show().
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setSource(QUrl::fromLocalFile(path));
        if (m_view->status() != QQuickView::Ready) {
            for (const auto& error : m_view->errors()) qWarning() << error;
            return nullptr;
        }
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get())) return nullptr;
        return m_view->rootObject();
    }

private slots:
    // Built once for the whole test case, with preferences in the temporary directory and the
    // third dependency left null. It is registered before the first view loads.
    void initTestCase() {
        m_container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        AppContainer::setQmlInstance(m_container.get());
    }
    // Dropping the view after each test removes its window and items, so the next test's tree
    // search sees only its own snippet.
    void cleanup() { m_view.reset(); }

    void focusHighlightEndsInTheNodesFocus() {
        QQuickItem* root = show(R"(
Item {
    property alias first: first
    property alias second: second
    TvFocusHighlight { id: first; x: 40; y: 40; width: 120; height: 80; radius: 12
        Rectangle { anchors.fill: parent; focus: true; color: "gray" } }
    TvFocusHighlight { id: second; x: 300; y: 40; width: 80; height: 80; circle: true
        Rectangle { anchors.fill: parent; focus: true; color: "gray" } }
})");
        QVERIFY(root);
        auto* first = root->property("first").value<QQuickItem*>();
        auto* second = root->property("second").value<QQuickItem*>();
        QVERIFY(first && second);
        QCOMPARE(first->scale(), 1.0);

        // Rapid changes, several within one frame: the last one decides.
        for (int i = 0; i < 5; ++i) {
            first->forceActiveFocus();
            second->forceActiveFocus();
            QTest::qWait(10);
        }
        first->forceActiveFocus();
        // The focused highlight grows to 1.06 and the other returns to 1.0; QTRY because both
        // animate.
        QTRY_COMPARE(first->scale(), 1.06);
        QTRY_COMPARE(second->scale(), 1.0);
        QVERIFY(first->property("focused").toBool());
        QVERIFY(!second->property("focused").toBool());
        // The frame is the last rectangle in the walk, after the content. It takes the highlight's
        // radius of 12 and, once fully shown, a white border.
        auto* frame = itemsOfType(first, "QQuickRectangle").last();
        QTRY_COMPARE(frame->property("border").value<QObject*>()->property("color").value<QColor>(),
                     QColor(Qt::white));
        QCOMPARE(frame->property("radius").toReal(), 12.0);
        // Without focus, once faded, no frame is left: the last rectangle is the content.
        QTRY_COMPARE(itemsOfType(second, "QQuickRectangle").size(), qsizetype(1));

        // A highlight removed while animating takes no further changes and leaves no errors.
        second->forceActiveFocus();
        // Deleting first mid-animation checks that its pending changes stop while second keeps
        // animating.
        delete first;
        QTRY_COMPARE(second->scale(), 1.06);
        auto* circleFrame = itemsOfType(second, "QQuickRectangle").last();
        // With circle set, the frame radius is half the 80-pixel side, making the frame round.
        QCOMPARE(circleFrame->property("radius").toReal(), 40.0);
        QTRY_COMPARE(
            circleFrame->property("border").value<QObject*>()->property("color").value<QColor>(),
            QColor(Qt::white));
    }

    // A row paged past with a held key changes its picture faster than it settles: only the
    // picture it keeps is asked for, and the fall-back shows until that one is ready.
    void pictureIsAskedForOnceTheBoxSettles() {
        test::FixtureHttpServer server;
        for (const char* name : {"/a.png", "/b.png", "/c.png"})
            server.setResponse(QString::fromLatin1(name),
                               {.body = test::picture(Qt::blue, {40, 40}),
                                .headers = {{"Content-Type", "image/png"}}});
        QQuickItem* root = show(R"(
Item {
    property alias box: box
    EntryImage { id: box; width: 40; height: 40; decodeWidth: 40; settleMs: 200 }
})");
        QVERIFY(root);
        auto* box = root->property("box").value<QQuickItem*>();
        QVERIFY(box);
        QQuickItem* image = itemsOfType(box, "QQuickImage").value(0);
        QVERIFY(image);
        // Three sources 50 ms apart span 150 ms, under the 200 ms settle time. The earlier sources
        // are replaced before they are asked for, so only /c.png reaches the server.
        for (const char* name : {"/a.png", "/b.png", "/c.png"}) {
            box->setProperty("source", server.url(QString::fromLatin1(name)).toString());
            QTest::qWait(50);
        }
        QVERIFY(!image->isVisible());  // still settling: the fall-back icon shows
        QTRY_COMPARE(image->property("status").toInt(), 1);  // Image.Ready
        QVERIFY(image->isVisible());
        QCOMPARE(server.requests().size(), qsizetype(1));
        QCOMPARE(server.requests().first().path, QByteArray("/c.png"));

        // Without a settle time the picture is asked for at once.
        box->setProperty("settleMs", 0);
        // With settleMs at 0, the inner image's source follows in the same call, so it is checked
        // with no wait.
        box->setProperty("source", server.url(QStringLiteral("/a.png")).toString());
        QCOMPARE(image->property("source").toUrl(), server.url(QStringLiteral("/a.png")));
    }

    void channelListGeometry_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }
    void channelListGeometry() {
        QFETCH(int, count);
        QQuickItem* root =
            show("ShimmerChannelList { count: " + QByteArray::number(count) + " }", {300, 400});
        QVERIFY(root);
        const QList<QQuickItem*> boxes = itemsOfType(root, "ShimmerBox");
        // Each row has two boxes, the icon then the bar, in walk order; the loop below indexes
        // them as 2*row and 2*row+1.
        QCOMPARE(boxes.size(), 2 * count);
        // Rows are 34 tall, with 9 of padding above and below; with no rows only the 18 of padding
        // remain.
        QCOMPARE(root->implicitHeight(), 18.0 + 34.0 * count);
        for (int row = 0; row < count; ++row) {
            QQuickItem* icon = boxes[2 * row];
            QQuickItem* bar = boxes[2 * row + 1];
            const QPointF iconAt = icon->mapToItem(root, QPointF(0, 0));
            const QPointF barAt = bar->mapToItem(root, QPointF(0, 0));
            // The 22-square icon sits 10 in and (34-22)/2 = 6 down within its row. The 14-tall bar
            // sits (34-14)/2 = 10 down and starts at 42 (10 + 22 + 10). Its width is 300 less 10
            // on each side and 32 for the icon and gap, 248.
            QCOMPARE(iconAt, QPointF(10, 9 + 34 * row + 6));
            QCOMPARE(icon->size(), QSizeF(22, 22));
            QCOMPARE(barAt, QPointF(42, 9 + 34 * row + 10));
            QCOMPARE(bar->size(), QSizeF(300 - 20 - 32, 14));
            QCOMPARE(bar->property("radius").toReal(), 4.0);
        }
    }

    void posterGridGeometry() {
        QQuickItem* root = show("ShimmerPosterGrid {}", {600, 800});
        QVERIFY(root);
        const QList<QQuickItem*> tiles = itemsOfType(root, "ShimmerBox");
        // Twelve tiles fill three rows of four.
        QCOMPARE(tiles.size(), 12);
        // 576 wide inside the padding: four columns of 135, 12 apart, 0.6 wide per tall.
        QCOMPARE(tiles[0]->size(), QSizeF(135, 225));
        QCOMPARE(tiles[0]->mapToItem(root, QPointF(0, 0)), QPointF(12, 12));
        // Tile 5 is in the second row and second column, one column step (135 + 12 = 147) and one
        // row step (225 + 12 = 237) from the first tile.
        QCOMPARE(tiles[5]->mapToItem(root, QPointF(0, 0)), QPointF(12 + 147, 12 + 237));
        QCOMPARE(tiles[0]->property("radius").toReal(), 8.0);
    }

    void shimmerSweepsLeftToRight() {
        QQuickItem* root = show("ShimmerBox { width: 200; height: 40; radius: 6 }");
        QVERIFY(root);
        const qreal start = root->property("phase").toReal();
        // Waits until the phase moves from its first value, which shows the sweep animates.
        QTRY_VERIFY2(root->property("phase").toReal() != start, "the sweep does not move");
        const qreal later = root->property("phase").toReal();
        QVERIFY(later >= 0 && later <= 1);
        const QImage frame = m_view->grabWindow();
        // Outside the light band the box shows the raised-surface colour. The band's light
        // middle never comes nearer the left edge than 35 px, wherever the sweep is when the
        // frame is taken, so the first pixels of a row are always outside it.
        const QColor raised = m_container->colors()->surfaceRaised();
        for (int x = 2; x < 10; ++x) QCOMPARE(QColor(frame.pixel(x, 20)).rgb(), raised.rgb());
    }

    void confirmDialogAnswers() {
        QQuickItem* root = show(R"(
Item {
    property alias dialogs: dialogs
    AppDialogs { id: dialogs }
    ConfirmDialog { dialogs: dialogs }
})");
        QVERIFY(root);
        // The window must be active so the Escape key click reaches the dialog.
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        auto* dialogs = root->property("dialogs").value<AppDialogs*>();
        QObject* dialog = nullptr;
        // The dialog is searched among all child objects rather than through the item walk,
        // keeping the last match.
        for (QObject* child : root->findChildren<QObject*>())
            if (isA(child, "ConfirmDialog")) dialog = child;
        QVERIFY(dialogs && dialog);

        // Escape dismisses: the answer is no.
        auto first = dialogs->confirm({"Exit", "Leave Tessaly Player?", "Exit"});
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Exit"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(test::awaitTask(first), false);

        // Two questions in a row: the second shows once the first is answered.
        auto second = dialogs->confirm({"Delete", "Delete this playlist?", "Delete"});
        auto third = dialogs->confirm({"Reload", "Reload the playlist?", "Reload"});
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(test::awaitTask(second), true);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Reload"));
        QMetaObject::invokeMethod(dialog, "reject");
        QCOMPARE(test::awaitTask(third), false);
        // Once both are answered, the dialog hides and nothing is left open.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!dialogs->isOpen());

        // A question that a click outside must not close: it waits for its buttons.
        Dialogs::Confirmation resume{"Continue watching?", "News — you left off at 01:05.",
                                     "Resume", "Start Over"};
        // With dismissible off, a click at (2,2), outside the dialog, must leave it open.
        // processEvents lets any resulting close run before the checks.
        resume.dismissible = false;
        auto fourth = dialogs->confirm(std::move(resume));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(2, 2));
        QCoreApplication::processEvents();
        QVERIFY(dialogs->isOpen());
        QVERIFY(dialog->property("visible").toBool());
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(test::awaitTask(fourth), true);
    }

    void noticeBarFollowsNotices() {
        QQuickItem* root = show(R"(
Item {
    property alias notices: notices
    property alias bar: bar
    AppNotices { id: notices }
    NoticeBar { id: bar; notices: notices; width: parent.width; anchors.bottom: parent.bottom }
})");
        QVERIFY(root);
        auto* notices = root->property("notices").value<AppNotices*>();
        auto* bar = root->property("bar").value<QQuickItem*>();
        QVERIFY(!bar->isVisible());
        // A 150 ms notice: the bar appears with its text, then hides by itself once the time
        // passes.
        notices->show(QStringLiteral("PIN updated"), std::chrono::milliseconds(150));
        QTRY_VERIFY(bar->isVisible());
        const QList<QQuickItem*> texts = itemsOfType(bar, "QQuickText");
        QCOMPARE(texts.value(0)->property("text").toString(), QStringLiteral("PIN updated"));
        QTRY_VERIFY(!bar->isVisible());
        // A long one wraps inside 70 % of the window, clear of the corners.
        notices->show(QStringLiteral("word ").repeated(60).trimmed());
        QTRY_VERIFY(bar->isVisible());
        // The first rectangle in the bar is the box whose width must stay within 70% of the bar;
        // the failure message prints the actual width.
        QQuickItem* box = itemsOfType(bar, "QQuickRectangle").value(0);
        QVERIFY(box);
        QVERIFY2(box->width() <= 0.7 * bar->width(), qPrintable(QString::number(box->width())));
        QVERIFY(texts.value(0)->property("lineCount").toInt() > 1);
    }

    void splashLayout() {
        QQuickItem* root = show("SplashScreen {}", {800, 600});
        QVERIFY(root);
        const QList<QQuickItem*> logos = itemsOfType(root, "AppLogo");
        const QList<QQuickItem*> texts = itemsOfType(root, "QQuickText");
        const QList<QQuickItem*> spinners = itemsOfType(root, "AccentSpinner");
        QCOMPARE(logos.size(), 1);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(spinners.size(), 1);
        QQuickItem* logo = logos.first();
        QQuickItem* title = texts.first();
        QQuickItem* spinner = spinners.first();
        // The logo is 88 square; the title sits 16 below it and the spinner 32 below the title.
        QCOMPARE(logo->size(), QSizeF(88, 88));
        QCOMPARE(title->property("text").toString(), QStringLiteral("TESSALY PLAYER"));
        const QFont font = title->property("font").value<QFont>();
        QCOMPARE(font.weight(), QFont::Bold);
        QCOMPARE(font.letterSpacing(), 4.0);
        QCOMPARE(spinner->size(), QSizeF(28, 28));
        QCOMPARE(spinner->property("strokeWidth").toReal(), 2.5);
        QCOMPARE(spinner->property("color").value<QColor>(), m_container->colors()->accent());
        const qreal logoTop = logo->mapToItem(root, QPointF(0, 0)).y();
        const qreal titleTop = title->mapToItem(root, QPointF(0, 0)).y();
        const qreal spinnerTop = spinner->mapToItem(root, QPointF(0, 0)).y();
        QCOMPARE(titleTop, logoTop + 88 + 16);
        QCOMPARE(spinnerTop, titleTop + title->height() + 32);
        // Centred as a whole.
        const qreal total = spinnerTop + 28 - logoTop;
        QVERIFY(qAbs(logoTop - (600 - total) / 2) <= 1);
        // The logo's horizontal middle, 44 into its 88 width, must land on 400, the middle of the
        // 800-wide window.
        QCOMPARE(logo->mapToItem(root, QPointF(44, 0)).x(), 400.0);
        const QImage frame = m_view->grabWindow();
        // A corner pixel, away from the centred stack, shows the theme's background colour, and
        // the logo image must load from the resources.
        QCOMPARE(QColor(frame.pixel(5, 5)).rgb(), m_container->colors()->background().rgb());
        QVERIFY(!QImage(":/assets/images/logo_red.png").isNull());
    }
};

STELLACAST_TEST_MAIN(TestShellWidgets)
#include "test_shell_widgets.moc"
