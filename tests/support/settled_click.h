#pragma once

#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QPointF>
#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

namespace sorvantik::test {

// Whether the router's stack views have stopped moving pages: while a page moves in or out they
// take no input, and a page being made is not yet in its view.
inline bool routerStacksSettled(QmlView& view)
{
    return waitUntil([&] {
        for (const char* name : {"routerTopStack", "routerShellStack"}) {
            QQuickItem* stack = view.findInWindow(QString::fromLatin1(name));
            if (stack != nullptr && (stack->property("busy").toBool() || !stack->property("pagesReady").toBool())) {
                return false;
            }
        }
        return true;
    });
}

// Clicks the named item once it is shown and stands still (dialogs and pages move in).
inline void clickSettled(QmlView& view, const QString& name)
{
    QPointF last(-1, -1);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* found = view.findInWindow(name);
        if (found == nullptr || !found->isVisible() || found->width() <= 0) {
            return false;
        }
        view.render();
        const QPointF at = found->mapToScene(QPointF(0, 0));
        return std::exchange(last, at) == at;
    })) << name.toStdString();
    click(view.findInWindow(name));
}

}  // namespace sorvantik::test
