import QtQuick
import Sorvantik.Theme
import Sorvantik.Legal

// The sections of a legal document in one read-only text area whose text can be selected and
// copied; `closingLine` follows below them.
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
        boxColor: Theme.color.surfaceContainerLow
        boxBorderColor: Theme.color.contour
    }
}
