import QtQuick
import QtQuick.Controls
import Sorvantik.Presentation

// The page of the selected tab, keyed by the tab: a new tab's page is made afresh and fades in
// while the page left fades out and is then destroyed.
StackView {
    id: tabs

    property url page

    function show() {
        if (tabs.page.toString() === "")
            tabs.clear()
        else if (tabs.depth === 0)
            tabs.push(tabs.page, {}, StackView.Immediate)
        else
            tabs.replace(null, tabs.page, {}, StackView.ReplaceTransition)
    }
    onPageChanged: show()
    Component.onCompleted: show()

    replaceEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: AppShellLayout.fadeDuration; easing.type: Easing.InCubic }
    }
    replaceExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: AppShellLayout.fadeDuration; easing.type: Easing.OutCubic }
    }
}
