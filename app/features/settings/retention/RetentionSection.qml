import QtQuick
import QtQuick.Controls
import Sorvantik.Settings
import Sorvantik.Theme

// The rows of "Datenschutz & Aufbewahrung": the retention period (opens its choice), a stored
// announcement while deleting automatically, and the last purge.
Column {
    id: section
    objectName: "retentionSection"

    readonly property alias model: retention

    RetentionSectionModel { id: retention }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.color.outlineVariant
    }

    // A row that only tells: its subtitle wraps (the last purge names all it removed).
    component InfoRow: Item {
        id: info
        property string glyph
        property color glyphColor: Theme.color.onSurfaceVariant
        property string title
        property string subtitle
        width: parent ? parent.width : 0
        height: visible ? Math.max(64, texts.implicitHeight + 20) : 0
        Accessible.name: title

        AppIcon {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: info.glyph
            color: info.glyphColor
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: info.title
                textFormat: Text.PlainText
                font: Theme.text.bodyLarge
                color: Theme.color.onSurface
            }
            Label {
                objectName: info.objectName + "Subtitle"
                width: parent.width
                text: info.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.text.bodyMedium
                color: Theme.color.onSurfaceVariant
            }
        }
    }

    SettingsRow {
        objectName: "retentionModeRow"
        text: retention.modeTitle
        subtitle: retention.modeSubtitle
        glyph: retention.modeGlyph
        arrowGlyph: retention.arrowGlyph
        onClicked: retention.openChoice()
    }
    Divider { visible: retention.announced }
    InfoRow {
        objectName: "retentionAnnouncedRow"
        visible: retention.announced
        title: retention.announcedTitle
        subtitle: retention.announcedSubtitle
        glyph: retention.announcedGlyph
        glyphColor: Theme.color.error
    }
    Divider { visible: retention.traced }
    InfoRow {
        objectName: "retentionTraceRow"
        visible: retention.traced
        title: retention.traceTitle
        subtitle: retention.traceSubtitle
        glyph: retention.traceGlyph
    }
}
