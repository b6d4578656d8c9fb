import QtQuick
import QtQuick.Controls
import Sorvantik.Presentation
import Sorvantik.Utils

// The page of the selected tab, keyed by the tab: a new tab's page is made afresh and fades in
// while the page left fades out and is then destroyed. A page is made in pieces between frames
// (incubation), out of the window, while the page before stays shown: making a screen never
// freezes a frame, and draws none. It goes in once it is complete.
StackView {
    id: tabs

    property url page
    // A page is shown (the one before, while a new tab's page is made), or there is none to show.
    readonly property bool ready: tabs.currentItem !== null || !tabs.making

    property bool making: false
    // Counts the requests; a page finished for an earlier one is dropped.
    property int ticket: 0
    property var incubator: null
    // Pages the view no longer holds, destroyed once its transition has ended. The view leaves
    // pages it did not make itself to their maker.
    property var leftPages: []

    function show() {
        const ticket = ++tabs.ticket;
        if (tabs.page.toString() === "") {
            tabs.making = false;
            tabs.incubator = null;
            for (let i = 0; i < tabs.depth; ++i)
                tabs.leftPages.push(tabs.get(i, StackView.DontLoad));
            tabs.clear();
            tabs.dropLeftPages();
            return;
        }
        tabs.making = true;
        const component = Qt.createComponent(tabs.page, Component.Asynchronous, tabs);
        if (component.status === Component.Loading)
            component.statusChanged.connect(() => tabs.incubate(component, ticket));
        else
            tabs.incubate(component, ticket);
    }

    function incubate(component, ticket) {
        if (component.status === Component.Loading)
            return;
        if (ticket !== tabs.ticket) {
            component.destroy();
            return;
        }
        if (component.status !== Component.Ready) {
            console.warn(component.errorString());
            component.destroy();
            tabs.making = false;
            return;
        }
        // Owned by the view but out of the window until complete, at the view's size: the page's
        // view-models find their scope and route page through their parents, its layout is the final
        // one as it completes, and what it makes draws no frame while nothing of it is seen.
        const incubator = component.incubateObject(offstage, {
            "visible": false,
            "width": tabs.width,
            "height": tabs.height
        }, Qt.Asynchronous);
        tabs.incubator = incubator;
        if (incubator.status === Component.Loading)
            incubator.onStatusChanged = () => tabs.place(incubator, component, ticket);
        else
            tabs.place(incubator, component, ticket);
    }

    function place(incubator, component, ticket) {
        if (incubator.status === Component.Loading)
            return;
        component.destroy();
        const made = incubator.object;
        if (ticket !== tabs.ticket) {
            if (made)
                made.destroy();
            return;
        }
        tabs.incubator = null;
        tabs.making = false;
        if (!made) {
            console.warn("TabPages: no page made for", tabs.page);
            return;
        }
        const before = tabs.currentItem;
        // The view sizes only pages without a size of their own.
        made.width = Qt.binding(() => tabs.width);
        made.height = Qt.binding(() => tabs.height);
        made.parent = tabs;
        made.visible = true;
        if (tabs.depth === 0)
            tabs.push(made, {}, StackView.Immediate);
        else
            tabs.replace(null, made, {}, StackView.ReplaceTransition);
        if (before)
            tabs.leftPages.push(before);
        if (!tabs.busy)
            tabs.dropLeftPages();
    }

    function dropLeftPages() {
        const pages = tabs.leftPages;
        tabs.leftPages = [];
        for (const left of pages)
            left.destroy();
    }

    onBusyChanged: {
        if (!tabs.busy)
            tabs.dropLeftPages();
    }
    // The page's first value arrives as the view is made: it is shown once, when the view is complete.
    property bool completed: false
    onPageChanged: {
        if (tabs.completed)
            show();
    }
    Component.onCompleted: {
        tabs.completed = true;
        show();
    }
    // A page still being made goes with the view; its end must not call back into it.
    Component.onDestruction: {
        tabs.ticket++;
        if (tabs.incubator)
            tabs.incubator.onStatusChanged = null;
    }

    // Where pages are made, out of the window: their making draws no frame.
    Offstage {
        id: offstage
    }

    replaceEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: AppShellLayout.fadeDuration; easing.type: Easing.InCubic }
    }
    replaceExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: AppShellLayout.fadeDuration; easing.type: Easing.OutCubic }
    }
}
