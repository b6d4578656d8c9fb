import QtQuick
import Sorvantik.Theme
import Sorvantik.Legal

// The sections of a legal document in one read-only text area whose text can be selected and
// copied; `closingLine` follows below them. Boxed notes get their box drawn behind the text.
TextEdit {
    id: view

    // A LegalDoc from a view-model.
    property alias document: html.document
    property alias closingLine: html.closingLine

    readOnly: true
    selectByMouse: true
    persistentSelection: true
    activeFocusOnPress: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    font: Theme.text.bodyMedium
    color: Theme.color.onSurface
    selectionColor: Theme.color.primaryContainer
    selectedTextColor: Theme.color.onPrimaryContainer
    text: html.html

    LegalDocViewModel {
        id: html
        mutedColor: Theme.color.onSurfaceVariant
    }

    // The boxed notes, behind the text: filled, outlined, corners of 12.
    LegalCalloutFrames {
        id: callouts
        textDocument: view.textDocument
    }
    Repeater {
        model: callouts.boxes
        Rectangle {
            objectName: "legalCallout"
            required property rect modelData
            z: -1
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: 12
            color: Theme.color.surfaceContainerLow
            border.width: 1
            border.color: Theme.color.contour
        }
    }
}
