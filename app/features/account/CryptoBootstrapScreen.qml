import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme
import Sorvantik.Widgets

// "/crypto-bootstrap": the twelve words, then typing them back, then the set-up.
AccountFormPage {
    id: screen
    objectName: "cryptoBootstrapScreen"

    readonly property alias model: setup
    barTitle: setup.ready ? setup.barTitle : ""
    brandHead: setup.ready

    CryptoBootstrapModel { id: setup }

    Keys.onEscapePressed: setup.leave()
    Keys.onBackPressed: setup.leave()

    LoadingState {
        objectName: "cryptoBootstrapLoading"
        visible: !setup.ready
        width: parent.width
        height: 200
    }

    // The key view.
    Column {
        objectName: "cryptoKeyView"
        visible: setup.ready && !setup.verifying
        width: parent.width
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: setup.keyGlyph
            size: 48
            color: Theme.color.primary
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: setup.keyHeading
            textFormat: Text.PlainText
            font: Theme.text.headlineSmall
            color: Theme.color.onSurface
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: setup.warning
            textFormat: Text.PlainText
            font.bold: true
            color: Theme.color.error
        }
        Rectangle {
            width: parent.width
            height: wordsText.implicitHeight + 32
            radius: Theme.fieldRadius
            color: "transparent"
            border.color: Theme.color.outline
            Label {
                id: wordsText
                objectName: "cryptoWords"
                anchors.left: parent.left
                anchors.right: copyButton.left
                anchors.margins: 16
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: setup.words
                textFormat: Text.PlainText
                font.bold: true
                font.letterSpacing: 1.5
                lineHeight: 1.5
                color: Theme.color.onSurface
            }
            ToolButton {
                id: copyButton
                objectName: "cryptoCopy"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: setup.copyTooltip
                Accessible.name: setup.copyTooltip
                onClicked: setup.copyWords()
                contentItem: AppIcon { glyph: setup.copyGlyph }
            }
        }
        CheckBox {
            objectName: "cryptoNoted"
            // Each view opens with its control for the keyboard: the tick here, the words there.
            focus: !setup.verifying
            width: parent.width
            text: setup.notedLabel
            checked: setup.noted
            onToggled: setup.noted = checked
        }
        Button {
            objectName: "cryptoContinue"
            width: parent.width
            height: 48
            highlighted: true
            enabled: setup.noted
            text: setup.continueLabel
            onClicked: setup.showVerification()
        }
    }

    // The verification view.
    Column {
        objectName: "cryptoVerifyView"
        visible: setup.ready && setup.verifying
        width: parent.width
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: setup.checklistGlyph
            size: 48
            color: Theme.color.primary
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: setup.verifyHeading
            textFormat: Text.PlainText
            font: Theme.text.headlineSmall
            color: Theme.color.onSurface
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: setup.verifyText
            textFormat: Text.PlainText
            color: Theme.color.onSurfaceVariant
        }
        TextArea {
            objectName: "cryptoTyped"
            focus: setup.verifying
            submitAction: () => setup.finish()
            width: parent.width
            height: Math.max(implicitHeight, 72)
            placeholderText: setup.typedLabel
            Accessible.name: setup.typedLabel
            wrapMode: TextEdit.Wrap
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: setup.typed
            onTextChanged: if (text !== setup.typed) setup.typed = text
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            Button {
                objectName: "cryptoBack"
                flat: true
                text: setup.backLabel
                onClicked: setup.showKey()
            }
            Button {
                objectName: "cryptoFinish"
                highlighted: true
                enabled: setup.canFinish
                font.bold: true
                text: setup.finishLabel
                onClicked: setup.finish()
            }
        }
    }
}
