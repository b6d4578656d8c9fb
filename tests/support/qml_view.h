#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace sorvantik::test {

// The item of that name in the visual tree below `from` (delegates of views and repeaters are
// not QObject children, so findChild misses them), or null.
QQuickItem* findItem(QQuickItem* from, const QString& objectName);

// An offscreen QQuickView for view tests, in the app's style with the app's fonts and QML
// import path. Every QML warning of its engine is collected; the test fails when any is left
// at the end (see takeWarnings for a test that expects one).
class QmlView
{
public:
    explicit QmlView(QSize size = QSize(800, 600));
    ~QmlView();
    QmlView(const QmlView&) = delete;
    QmlView& operator=(const QmlView&) = delete;

    // Loads QML source (with its imports) as the root item; false, with a test failure, when it
    // does not load.
    bool load(const QByteArray& qml);
    bool load(const QUrl& url);

    QQuickView& view() { return m_view; }
    QQmlEngine& engine() { return *m_view.engine(); }
    QQuickItem* root() const { return m_view.rootObject(); }
    template<typename T = QQuickItem>
    T* find(const QString& objectName) const
    {
        return root() ? root()->findChild<T*>(objectName) : nullptr;
    }
    // An item anywhere in the window, popups included.
    QQuickItem* findInWindow(const QString& objectName) { return findItem(m_view.contentItem(), objectName); }
    // Runs the event loop until the window has been rendered once more.
    void render();
    // The frames the window draws while the event loop runs for `period`: 0 for an idle scene.
    int framesDuring(std::chrono::milliseconds period);
    QStringList takeWarnings();

private:
    // Before the view: the engine may report warnings while the view is destroyed, and they must
    // reach a list that still exists.
    QStringList m_warnings;
    QQuickView m_view;
    QObject* m_content = nullptr;
};

// Clicks the item's centre with the left mouse button.
void click(QQuickItem* item);
// Presses and releases a key in the view's window.
void key(QQuickView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace sorvantik::test
