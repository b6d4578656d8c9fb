import QtQuick
import QtQuick.Controls
import Sorvantik.AccountBanner
import Sorvantik.Legal
import Sorvantik.Theme
import Sorvantik.Utils

// The consent dialog's content: the lead, the documents in their own scrolling area, the error,
// the update offer and, for a consent, the checkbox.
Column {
    id: content

    property DialogFrameModel dialog: null
    property var model: null

    spacing: 12

    Label {
        objectName: "consentLead"
        width: content.width
        text: content.model ? content.model.lead : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: Theme.text.bodyMedium
        color: Theme.color.onSurface
    }

    Flickable {
        id: documents
        objectName: "consentDocuments"
        width: content.width
        height: content.model && content.Window.window ? content.model.documentsHeight(content.Window.window.height) : 200
        contentWidth: width
        contentHeight: sections.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            width: documents.width

            Repeater {
                model: content.model ? content.model.documents : []
                delegate: Column {
                    id: docSection
                    required property var modelData
                    required property int index
                    property bool expanded: modelData.expanded
                    objectName: "consentDocument_" + index
                    width: sections.width

                    ItemDelegate {
                        objectName: "consentDocumentHeader"
                        width: docSection.width
                        onClicked: docSection.expanded = !docSection.expanded
                        contentItem: Column {
                            Label {
                                text: docSection.modelData.title
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: Theme.color.onSurface
                            }
                            Label {
                                objectName: "consentDocumentStand"
                                text: docSection.modelData.stand
                                textFormat: Text.PlainText
                                font: Theme.text.bodySmall
                                color: Theme.color.onSurfaceVariant
                            }
                        }
                    }
                    Loader {
                        active: docSection.expanded
                        width: docSection.width
                        sourceComponent: LegalDocView {
                            width: docSection.width
                            document: docSection.modelData.document
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        width: content.width
        height: 1
        color: Theme.color.outlineVariant
    }

    Label {
        objectName: "consentError"
        width: content.width
        visible: text.length > 0
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.color.error
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Button {
        objectName: "consentUpdate"
        visible: content.model ? content.model.offerUpdate : false
        enabled: content.model ? !content.model.busy : false
        flat: true
        icon.name: "update"
        text: content.model ? content.model.updateLabel : ""
        onClicked: content.model.openUpdate()
    }

    CheckBox {
        objectName: "consentAccept"
        width: content.width
        visible: content.model ? content.model.consentMode : false
        enabled: content.model ? !content.model.busy : false
        checked: content.model ? content.model.accepted : false
        text: content.model ? content.model.acceptLabel : ""
        onToggled: content.model.accepted = checked
        contentItem: Label {
            leftPadding: parent.indicator.width + parent.spacing
            text: parent.text
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: Theme.color.onSurface
        }
    }
}
