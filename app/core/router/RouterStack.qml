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
    // Set while the view carries out a change. Making a page can navigate at once (a page that
    // leaves as it opens); the view refuses a change inside another, so that one is carried out
    // after it, as a rebuild from the whole stack.
    property bool changing: false

    function apply(change) {
        if (view.changing) {
            Qt.callLater(view.rebuildNow);
            return;
        }
        view.changing = true;
        try {
            change();
        } finally {
            view.changing = false;
        }
    }
    function rebuildNow() {
        view.apply(() => view.rebuild(StackView.Immediate));
    }

    function focusCurrent() {
        if (view.currentItem)
            view.currentItem.refocus();
    }
    onCurrentItemChanged: Qt.callLater(view.focusCurrent)

    onStackChanged: {
        if (completed)
            rebuildNow();
    }
    Component.onCompleted: {
        completed = true;
        rebuildNow();
    }

    Connections {
        target: view.stack
        function onReplaced() {
            view.apply(() => view.rebuild(StackView.ReplaceTransition));
        }
        function onPushed() {
            view.apply(() => view.push(host, view.pageAt(view.stack.depth - 1)));
        }
        function onPoppedTo(depth) {
            view.apply(() => view.pop(view.get(depth - 1)));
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
