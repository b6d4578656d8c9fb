import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Widgets

// The rows of "Daten & Backup": the full export, a backup, its restore and the removal of the
// local data. While a restore runs anywhere in the app, its row shows that instead.
Column {
    id: section
    objectName: "backupSection"

    readonly property alias model: backup

    BackupSectionModel { id: backup }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.color.outlineVariant
    }

    // The row's rectangle in window coordinates, for the save dialog.
    function anchorOf(row) {
        return row.mapToItem(null, 0, 0, row.width, row.height)
    }

    SettingsRow {
        id: exportRow
        objectName: "exportAllRow"
        text: backup.exportLabel
        info: backup.exportInfo
        glyph: backup.exportGlyph
        arrowGlyph: backup.arrowGlyph
        onClicked: backup.exportAll(section.anchorOf(exportRow))
    }
    Divider {}
    SettingsRow {
        id: backupRow
        objectName: "createBackupRow"
        text: backup.backupLabel
        info: backup.backupInfo
        glyph: backup.backupGlyph
        arrowGlyph: backup.arrowGlyph
        onClicked: backup.createBackup(section.anchorOf(backupRow))
    }
    Divider {}
    SettingsRow {
        objectName: "restoreBackupRow"
        visible: !backup.restoreRunning
        text: backup.restoreLabel
        info: backup.restoreInfo
        glyph: backup.restoreGlyph
        arrowGlyph: backup.arrowGlyph
        onClicked: backup.restore()
    }
    Item {
        objectName: "restoreRunningRow"
        visible: backup.restoreRunning
        width: parent.width
        height: visible ? 56 : 0
        Accessible.name: backup.restoreRunningLabel
        BusyIndicator {
            id: spinner
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            padding: 2
            running: backup.restoreRunning
        }
        Label {
            anchors.left: spinner.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: backup.restoreRunningLabel
            textFormat: Text.PlainText
            font: Theme.text.bodyLarge
            color: Theme.color.onSurface
        }
    }
    Divider {}
    SettingsRow {
        objectName: "wipeLocalDataRow"
        text: backup.wipeLabel
        info: backup.wipeInfo
        glyph: backup.wipeGlyph
        danger: true
        onClicked: backup.wipeLocalData()
    }
}
