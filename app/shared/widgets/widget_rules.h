#pragma once

#include <QMarginsF>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace sorvantik {

// The width rules of the shared layout components, for QML.
class WidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WidgetRules(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    static constexpr qreal deleteButtonLabelFrom = 400;
    static constexpr qreal bannerBarRegularFrom = 600;

    // Two settings fields stand side by side from the breakpoint on, else stacked.
    Q_INVOKABLE static bool fieldPairSideBySide(qreal width, qreal breakpoint) { return width >= breakpoint; }
    // The delete button is labelled in a window at least 400 wide, an icon below.
    Q_INVOKABLE static bool deleteButtonLabelled(qreal windowWidth) { return windowWidth >= deleteButtonLabelFrom; }
    // A banner bar narrower than 600 is compact.
    Q_INVOKABLE static bool bannerBarCompact(qreal width) { return width < bannerBarRegularFrom; }
    // bannerInsetsFor as {entryKeepsTop: [bool], bodyKeepsTop: bool}.
    Q_INVOKABLE static QVariantMap bannerInsets(const QVariantList& visible);
};

// The safe-area insets of the window: zero on the desktop (Qt 6.4 has no safe-area API);
// tests set them. One per process, shared by every engine.
class SafeAreaInsets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal left READ left NOTIFY changed)
    Q_PROPERTY(qreal top READ top NOTIFY changed)
    Q_PROPERTY(qreal right READ right NOTIFY changed)
    Q_PROPERTY(qreal bottom READ bottom NOTIFY changed)

public:
    static SafeAreaInsets* instance();
    static SafeAreaInsets* create(QQmlEngine*, QJSEngine*);

    qreal left() const { return m_insets.left(); }
    qreal top() const { return m_insets.top(); }
    qreal right() const { return m_insets.right(); }
    qreal bottom() const { return m_insets.bottom(); }
    void set(const QMarginsF& insets);

Q_SIGNALS:
    void changed();

private:
    SafeAreaInsets() = default;

    QMarginsF m_insets;
};

}  // namespace sorvantik
