import QtQuick
import QtQuick.Controls
import Sorvantik.Router
import Sorvantik.Utils

// One navigator's pages, following the changes of its stack. A new page is made in pieces between
// frames (its host waits out of the window, so its making draws no frame) while what was shown
// stays; the view changes once
// every new page is complete, so a navigation never freezes a frame. Pages fade in upwards and
// leave downwards.
StackView {
    id: view

    property PageStack stack
    // The view shows the stack's pages: none is being made.
    readonly property bool pagesReady: view.target === null

    // The hosts the stack's pages need, bottom first, while one of them is being made; else null.
    property var target: null
    // Hosts the view let go, destroyed once its transition has ended: the view leaves items it
    // did not make to their maker.
    property var leftHosts: []
    property bool completed: false
    // Set while the view carries out a change: the view refuses a change inside another, so one
    // asked for then (a page that navigates as it comes in) is carried out after it.
    property bool changing: false
    // Making a page can navigate at once (a page that leaves as it opens): such a change is
    // followed after the one under way.
    property bool following: false
    property bool followAgain: false

    function shownHosts() {
        let hosts = [];
        for (let i = 0; i < view.depth; ++i)
            hosts.push(view.get(i, StackView.DontLoad));
        return hosts;
    }

    function follow() {
        if (view.changing) {
            Qt.callLater(view.follow);
            return;
        }
        if (view.following) {
            view.followAgain = true;
            return;
        }
        view.following = true;
        try {
            do {
                view.followAgain = false;
                view.retarget();
            } while (view.followAgain);
        } finally {
            view.following = false;
        }
        view.place();
    }

    // The pages the view keeps bottom up keep their hosts; every other page gets a host, the one
    // already being made for it or a new one. Hosts made for pages the stack no longer holds (a
    // navigation overtaken by another) go at once: they never show.
    function retarget() {
        const shown = view.shownHosts();
        const making = view.target ? view.target.filter(h => !shown.includes(h)) : [];
        const depth = view.stack ? view.stack.depth : 0;
        let wanted = [];
        let keeping = true;
        for (let i = 0; i < depth; ++i) {
            const page = view.stack.at(i);
            keeping = keeping && i < shown.length && shown[i].page === page;
            wanted.push(keeping ? shown[i] : (making.find(h => h.page === page) || view.makeHost(page)));
        }
        for (const dropped of making) {
            if (!wanted.includes(dropped))
                dropped.destroy();
        }
        const same = wanted.length === shown.length && wanted.every((h, i) => h === shown[i]);
        view.target = same ? null : wanted;
    }

    function makeHost(page) {
        // Owned by the view but out of the window until complete, at the view's size: the page's
        // view-models find their scope and route page through their parents, its layout is the final
        // one as it completes, and what it makes draws no frame while nothing of it is seen.
        const made = host.createObject(offstage, {
            "page": page,
            "visible": false,
            "width": view.width,
            "height": view.height
        });
        made.width = Qt.binding(() => view.width);
        made.height = Qt.binding(() => view.height);
        made.pagesReadyChanged.connect(view.place);
        return made;
    }

    // Once every new host's page is complete, the view takes the stack's pages: kept pages stay,
    // new ones come in above them.
    function place() {
        if (view.target === null || view.changing || view.following)
            return;
        const shown = view.shownHosts();
        if (view.target.some(h => !shown.includes(h) && !h.pagesReady))
            return;
        const wanted = view.target;
        view.target = null;
        let common = 0;
        while (common < shown.length && common < wanted.length && shown[common] === wanted[common])
            ++common;
        const left = shown.slice(common);
        const added = wanted.slice(common);
        // The view shows the top page; pages covered from the start stay hidden until uncovered.
        for (const made of added)
            made.parent = view;
        if (added.length > 0)
            added[added.length - 1].visible = true;
        view.changing = true;
        try {
            if (wanted.length === 0)
                view.clear();
            else if (shown.length === 0)
                view.push(added, StackView.Immediate);
            else if (added.length === 0)
                view.pop(view.get(common - 1));
            else if (left.length === 0)
                view.push(added);
            else if (common === 0)
                view.replace(null, added, StackView.ReplaceTransition);
            else {
                view.pop(view.get(common - 1), StackView.Immediate);
                view.push(added);
            }
        } finally {
            view.changing = false;
        }
        view.leftHosts = view.leftHosts.concat(left);
        if (!view.busy)
            view.dropLeftHosts();
    }

    function dropLeftHosts() {
        const hosts = view.leftHosts;
        view.leftHosts = [];
        for (const left of hosts)
            left.destroy();
    }

    // Only a shown view hands out the focus: a stack inside a page being made (or one dropped
    // before it was complete) must not take it from the page shown.
    function focusCurrent() {
        if (view.currentItem && view.visible)
            view.currentItem.refocus();
    }
    onCurrentItemChanged: Qt.callLater(view.focusCurrent)
    onBusyChanged: {
        if (!view.busy)
            view.dropLeftHosts();
    }

    onStackChanged: {
        if (completed)
            follow();
    }
    Component.onCompleted: {
        completed = true;
        follow();
    }
    // Hosts still being made go with the view; their end must not call back into it.
    Component.onDestruction: view.target = null

    Connections {
        target: view.stack
        function onChanged() {
            view.follow();
        }
    }

    Component {
        id: host
        PageHost {}
    }
    // Where pages are made, out of the window: their making draws no frame.
    Offstage {
        id: offstage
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
