import QtQuick
import QtQuick.Controls
import Sorvantik.Router

// One navigator's pages, following the changes of its stack. Pages fade in upwards and leave
// downwards.
StackView {
    id: view

    property PageStack stack

    function pageAt(index) {
        return {
            "page": view.stack.at(index)
        };
    }

    function rebuild(operation) {
        if (!view.stack || view.stack.depth === 0) {
            view.clear();
            return;
        }
        let pages = [];
        for (let i = 0; i < view.stack.depth; ++i) {
            pages.push(host, view.pageAt(i));
        }
        view.replace(null, pages, operation);
        // The view would make only the top page; every page of the stack lives, as each one's
        // start-up work (the shell starts the session's boot) must not wait until it is uncovered.
        // The view shows a covered page again when it comes back on top.
        for (let j = 0; j < view.depth - 1; ++j)
            view.get(j, StackView.ForceLoad).visible = false;
    }

    property bool completed: false

    function focusCurrent() {
        if (view.currentItem)
            view.currentItem.refocus();
    }
    onCurrentItemChanged: Qt.callLater(view.focusCurrent)

    onStackChanged: {
        if (completed)
            rebuild(StackView.Immediate);
    }
    Component.onCompleted: {
        completed = true;
        rebuild(StackView.Immediate);
    }

    Connections {
        target: view.stack
        function onReplaced() {
            view.rebuild(StackView.ReplaceTransition);
        }
        function onPushed() {
            view.push(host, view.pageAt(view.stack.depth - 1));
        }
        function onPoppedTo(depth) {
            view.pop(view.get(depth - 1));
        }
    }

    Component {
        id: host
        PageHost {}
    }

    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "y"; from: 24; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
        NumberAnimation { property: "y"; from: 0; to: 24; duration: 180; easing.type: Easing.InCubic }
    }
    replaceEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "y"; from: 24; to: 0; duration: 220; easing.type: Easing.OutCubic }
    }
    replaceExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
    }
}
