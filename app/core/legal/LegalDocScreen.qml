import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Widgets
import Sorvantik.Legal

// One legal document on a screen of its own: its title above, the text with its "Stand" line,
// the loading state, or the failure text.
Page {
    id: screen

    // "terms", "privacy" or "impressum".
    property alias documentKey: screenModel.documentKey
    readonly property alias model: screenModel

    LegalDocScreenModel { id: screenModel }

    header: ToolBar {
        ToolButton {
            id: back
            objectName: "legalDocBack"
            visible: screenModel.canGoBack
            anchors.verticalCenter: parent.verticalCenter
            x: 4
            Accessible.name: screenModel.backLabel
            ToolTip.visible: hovered
            ToolTip.text: screenModel.backLabel
            onClicked: screenModel.goBack()
            contentItem: AppIcon {
                glyph: screenModel.backGlyph
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Label {
            objectName: "legalDocTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: back.visible ? back.x + back.width + 8 : 16
            width: parent.width - x - 16
            text: screenModel.title
            font: Theme.text.titleLarge
            elide: Text.ElideRight
        }
    }

    LoadingState {
        objectName: "legalDocLoading"
        anchors.fill: parent
        visible: screenModel.phase === "loading"
    }

    Label {
        objectName: "legalDocFailure"
        anchors.fill: parent
        anchors.margins: 24
        visible: screenModel.phase === "failed"
        text: screenModel.failureText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Flickable {
        id: scroller
        objectName: "legalDocScroller"
        anchors.fill: parent
        visible: screenModel.phase === "loaded"
        clip: true
        contentWidth: width
        contentHeight: body.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A readable measure: about 80 characters a line, however wide the window.
        FontMetrics {
            id: measure
            font: body.font
        }
        LegalDocView {
            id: body
            objectName: "legalDocBody"
            x: 24
            width: Math.min(scroller.width - 48, Math.ceil(80 * measure.averageCharacterWidth))
            document: screenModel.document
            closingLine: screenModel.closingLine
        }
    }
}
