import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Theme

// The device-lock rows of the settings: the lock switch and, while it is on, the PIN change,
// biometrics and the auto-lock delay, with the caller's divider between rows.
Column {
    id: section
    objectName: "lockSettingsSection"

    // A divider the settings screen puts between rows.
    property Component divider: null
    readonly property alias model: lockSettings

    LockSettingsModel { id: lockSettings }

    component SettingRow: Item {
        id: row
        property string glyph
        property string title
        property string subtitle
        default property alias trailing: trailingSlot.data
        width: parent ? parent.width : 0
        implicitHeight: Math.max(64, texts.implicitHeight + 24)

        AppIcon {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: row.glyph
            color: Theme.color.onSurfaceVariant
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: trailingSlot.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: Theme.text.bodyLarge
                color: Theme.color.onSurface
            }
            Label {
                width: parent.width
                visible: text.length > 0
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.text.bodySmall
                color: Theme.color.onSurfaceVariant
            }
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    SettingRow {
        glyph: lockSettings.lockGlyph
        title: lockSettings.lockTitle
        subtitle: lockSettings.lockSubtitle
        Switch {
            objectName: "lockSwitch"
            checked: lockSettings.lockEnabled
            Accessible.name: lockSettings.lockTitle
            onToggled: {
                lockSettings.setLockEnabled(checked)
                checked = Qt.binding(() => lockSettings.lockEnabled)
            }
        }
    }

    Loader {
        active: lockSettings.lockEnabled && section.divider !== null
        visible: active
        width: section.width
        sourceComponent: section.divider
    }
    ItemDelegate {
        objectName: "lockChangePin"
        visible: lockSettings.lockEnabled
        width: section.width
        height: visible ? 56 : 0
        onClicked: lockSettings.changePin()
        contentItem: Row {
            spacing: 16
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: lockSettings.pinGlyph
                color: Theme.color.onSurfaceVariant
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: lockSettings.changePinLabel
                textFormat: Text.PlainText
                font: Theme.text.bodyLarge
                color: Theme.color.onSurface
            }
        }
    }

    Loader {
        active: lockSettings.lockEnabled && section.divider !== null
        visible: active
        width: section.width
        sourceComponent: section.divider
    }
    SettingRow {
        visible: lockSettings.lockEnabled
        height: visible ? implicitHeight : 0
        glyph: lockSettings.fingerprintGlyph
        title: lockSettings.biometricTitle
        subtitle: lockSettings.biometricSubtitle
        Switch {
            objectName: "lockBiometricSwitch"
            enabled: lockSettings.biometricAvailable
            checked: lockSettings.biometricOn
            Accessible.name: lockSettings.biometricTitle
            onToggled: {
                lockSettings.setBiometric(checked)
                checked = Qt.binding(() => lockSettings.biometricOn)
            }
        }
    }

    Loader {
        active: lockSettings.lockEnabled && section.divider !== null
        visible: active
        width: section.width
        sourceComponent: section.divider
    }
    SettingRow {
        visible: lockSettings.lockEnabled
        height: visible ? implicitHeight : 0
        glyph: lockSettings.timerGlyph
        title: lockSettings.autoLockTitle
        ComboBox {
            objectName: "lockAutoLock"
            implicitContentWidthPolicy: ComboBox.WidestText
            model: lockSettings.autoLockOptions
            currentIndex: lockSettings.autoLockIndex
            Accessible.name: lockSettings.autoLockTitle
            onActivated: index => lockSettings.chooseAutoLock(index)
        }
    }
}
