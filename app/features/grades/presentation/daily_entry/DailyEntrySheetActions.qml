import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
import Sorvantik.Widgets

// "Fertig" and, apart, "Tag löschen" when the day has anything recorded.
DialogActionsRow {
    id: row

    actions: [
        Button {
            objectName: "dailyEntryDone"
            highlighted: true
            enabled: DialogScope.canAct && row.model.ready && !row.model.busy
            text: row.model.doneLabel
            onClicked: row.model.finish(this, row.dialog)
        }
    ]
    destructive: row.model.canDeleteDay ? deleteButton : null

    ResponsiveDeleteButton {
        id: deleteButton
        objectName: "dailyEntryDeleteDay"
        visible: row.model.canDeleteDay
        enabled: DialogScope.canAct && !row.model.busy
        label: row.model.deleteLabel
        icon: row.model.deleteGlyph
        onPressed: row.model.deleteDay(this, row.dialog)
    }
}
