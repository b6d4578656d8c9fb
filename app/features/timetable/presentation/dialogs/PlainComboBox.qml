import QtQuick
import QtQuick.Controls

// A drop-down whose entries (class names, subjects, course labels) show as the characters they are.
ComboBox {
    id: box

    delegate: ItemDelegate {
        required property string modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: box.highlightedIndex === index
        contentItem: Label {
            text: parent.modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
    contentItem: Label {
        leftPadding: 12
        verticalAlignment: Text.AlignVCenter
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }
}
