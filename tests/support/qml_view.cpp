/*
 * Hosts QML in a real window for tests and makes stray QML warnings fail them. Warnings reach a
 * view's list by two routes, the engine's signal and a process-wide message handler, and the
 * destructor expects that list to be empty. Both load functions show the window and wait for a
 * frame, so the item helpers and input functions then work on a scene that has been laid out. A
 * test that provokes warnings has to take them before its view goes.
 */
#include "tests/support/qml_view.h"

#include "app/core/theme/app_fonts.h"
#include "tests/support/wait_until.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

// The theme and the style register their QML types when their objects are linked; referencing
// the registrations here links them into every view test.
void qml_register_types_Sorvantik_Theme();
void qml_register_types_SorvantikStyle();

namespace sorvantik::test {

namespace {

// Warnings Qt Quick prints itself (delegates, bindings in incubation) rather than through the
// engine's warnings signal; collected for the newest view alive. Views may overlap (a test that
// replaces its view makes the new one before the old one goes), so the handler is installed by
// the first view and restored by the last, whatever their order.
QList<QStringList*> liveViewWarnings;
QtMessageHandler previousHandler = nullptr;

void collectQmlMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Either the logging category or the text can mark a message as QML's: "qt.qml.binding" passes
    // by its prefix, and a message under another category passes when it names a place such as
    // "Main.qml:12".
    const bool fromQml = QByteArray(context.category ? context.category : "").startsWith("qt.qml")
                         || QByteArray(context.category ? context.category : "") == "qml"
                         || QByteArray(context.category ? context.category : "") == "js"
                         || message.contains(QStringLiteral(".qml:"));
    if (!liveViewWarnings.isEmpty() && type >= QtWarningMsg && fromQml) {
        liveViewWarnings.back()->append(message);
    }
    // Collected messages are passed on as well, so the handler that was there before still sees
    // the whole log.
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

[[maybe_unused]] const auto linkThemeTypes = &qml_register_types_Sorvantik_Theme;
[[maybe_unused]] const auto linkStyleTypes = &qml_register_types_SorvantikStyle;

void prepareProcess()
{
    // The initialiser of a function-local static runs once per process, so later views skip the
    // setup.
    static const bool prepared = [] {
        // Must precede the first engine that imports Qt Quick Controls.
        QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
        loadAppFonts();
        return true;
    }();
    (void)prepared;
}

}  // namespace

QmlView::QmlView(QSize size)
{
    prepareProcess();
    m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Engine warnings come in through the signal below; printed as well, they would also pass
    // through the message handler and be listed twice.
    m_view.engine()->setOutputWarningsToStandardError(false);
    QObject::connect(m_view.engine(), &QQmlEngine::warnings, m_view.engine(), [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) {
            m_warnings.append(error.toString());
        }
    });
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.resize(size);
    // Only the first view installs the handler. A second installation would return
    // collectQmlMessages itself as the previous handler, and forwarding would then recurse without
    // end.
    if (liveViewWarnings.isEmpty()) {
        previousHandler = qInstallMessageHandler(collectQmlMessages);
    }
    liveViewWarnings.append(&m_warnings);
}

QmlView::~QmlView()
{
    // Unregistering by address rather than popping the last entry lets overlapping views go in
    // either order.
    liveViewWarnings.removeOne(&m_warnings);
    if (liveViewWarnings.isEmpty()) {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
    }
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
}

bool QmlView::load(const QByteArray& qml)
{
    auto* component = new QQmlComponent(m_view.engine(), &m_view);
    // The URL gives the inline text a base for relative names and a file name for its error
    // messages.
    component->setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/SorvantikTest/Inline.qml")));
    if (!component->isReady()) {
        ADD_FAILURE() << component->errorString().toStdString();
        return false;
    }
    m_content = component->create();
    if (m_content == nullptr) {
        ADD_FAILURE() << component->errorString().toStdString();
        return false;
    }
    m_view.setContent(component->url(), component, m_content);
    m_view.show();
    render();
    return true;
}

bool QmlView::load(const QUrl& url)
{
    m_view.setSource(url);
    if (m_view.status() != QQuickView::Ready) {
        for (const QQmlError& error : m_view.errors()) {
            ADD_FAILURE() << error.toString().toStdString();
        }
        return false;
    }
    m_view.show();
    render();
    return true;
}

void QmlView::render()
{
    bool rendered = false;
    // Connected before the update is asked for, so that its frame cannot be missed, and
    // disconnected afterwards because the lambda refers to a local.
    const auto connection = QObject::connect(&m_view, &QQuickWindow::frameSwapped, [&] { rendered = true; });
    m_view.update();
    waitUntil([&] { return rendered; }, 2000);
    QObject::disconnect(connection);
}

int QmlView::framesDuring(std::chrono::milliseconds period)
{
    int frames = 0;
    const auto connection = QObject::connect(&m_view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    runEventsFor(static_cast<int>(period.count()));
    QObject::disconnect(connection);
    return frames;
}

QStringList QmlView::takeWarnings()
{
    // Leaves the list empty, so warnings taken here no longer fail the destructor's check.
    return std::exchange(m_warnings, {});
}

QQuickItem* findItem(QQuickItem* from, const QString& objectName)
{
    if (from == nullptr) {
        return nullptr;
    }
    if (from->objectName() == objectName) {
        return from;
    }
    // Goes depth first through visual children, not QObject children; with duplicate names the
    // first one met wins.
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

void click(QQuickItem* item)
{
    ASSERT_NE(item, nullptr);
    // Mapping the centre includes the ancestors' offsets: an unscaled 100 by 40 item at scene
    // position (10, 20) is clicked at (60, 40).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void key(QQuickView& view, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&view, Qt::Key(key), modifiers);
}

}  // namespace sorvantik::test
