import QtQuick
import QtQuick.Controls
import Sorvantik.Utils

// "Abbrechen" and "Speichern".
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "lateMinutesCancel"
            flat: true
            text: row.model.cancelLabel
            onClicked: row.dialog.close(null)
        },
        Button {
            objectName: "lateMinutesSave"
            highlighted: true
            text: row.model.saveLabel
            onClicked: row.model.save(row.dialog)
        }
    ]
}
