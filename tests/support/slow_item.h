#pragma once

#include <QByteArray>

namespace sorvantik::test {

// QML of an item (imports: QtQuick) with children that keep the main thread busy as they are made:
// its making takes several slices. `body` adds to it.
inline QByteArray slowItem(const QByteArray& objectName, const QByteArray& body = {})
{
    QByteArray item = "Item {\n    objectName: \"" + objectName + "\"\n" + body + "\n";
    for (int i = 0; i < 8; ++i) {
        item += "    Rectangle { width: 10; height: 10; property real busy: "
                "{ let s = 0; for (let i = 0; i < 20000; ++i) s += i % 7; return s } }\n";
    }
    return item + "}\n";
}

// QML of an item that is made in several pieces, as the signed-in screens are: three asynchronous
// loaders one inside the other, each loading once the one around it is complete, the innermost a
// slowItem. Its `made` turns true once the innermost is in; `body` adds to the outer item.
inline QByteArray nestedSlowItem(const QByteArray& objectName, const QByteArray& body = {})
{
    QByteArray level = slowItem("innermost");
    for (int depth = 0; depth < 3; ++depth) {
        level = "Item {\n    property bool made: inner.status === Loader.Ready && inner.item.made !== false\n"
                "    Loader { id: inner; asynchronous: true; sourceComponent: "
                + level + " }\n}";
    }
    return "Item {\n    objectName: \"" + objectName
           + "\"\n    readonly property bool made: outer.status === Loader.Ready && outer.item.made\n" + body
           + "\n    Loader { id: outer; asynchronous: true; sourceComponent: " + level + " }\n}\n";
}

}  // namespace sorvantik::test
