import QtQuick
import QtQuick.Controls
import Sorvantik.AccountBanner
import Sorvantik.Router
import Sorvantik.Update
import Sorvantik.Widgets

// The frame of "/dashboard" and its work screens: the status bars above the shell's own stack.
// A bar shows or hides as its condition changes, without navigation.
Page {
    objectName: "workAreaShell"
    // The router shows the frame once its stack's first pages are made.
    readonly property bool pagesReady: shellStack.pagesReady
    padding: 0
    background: null

    ShellStack {
        id: shellStack
    }

    BannerInsetColumn {
        anchors.fill: parent
        body: shellStack

        BannerEntry {
            objectName: "accessBannerEntry"
            shown: accessBanner.model.shown
            implicitHeight: shown ? topInset + accessBanner.implicitHeight : 0

            AccessBanner {
                id: accessBanner
                width: parent.width
                height: implicitHeight
            }
        }

        BannerEntry {
            objectName: "updateBannerEntry"
            shown: updateBanner.model.shown
            // The bar's own height, not its holder's children: the bar sizes itself by its visibility.
            implicitHeight: shown ? topInset + updateBanner.implicitHeight : 0

            AppUpdateBanner {
                id: updateBanner
                width: parent.width
                height: implicitHeight
            }
        }

        BannerEntry {
            objectName: "decryptNoticeBannerEntry"
            shown: decryptBanner.model.shown
            implicitHeight: shown ? topInset + decryptBanner.implicitHeight : 0

            DecryptNoticeBanner {
                id: decryptBanner
                width: parent.width
                height: implicitHeight
            }
        }
    }
}
