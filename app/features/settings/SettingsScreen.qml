import QtQuick
import QtQuick.Controls
import Sorvantik.Account
import Sorvantik.Settings
import Sorvantik.Theme
import Sorvantik.Timetable
import Sorvantik.Widgets

// The settings work area: its groups of rows in a centred, scrolling list.
Page {
    id: screen
    objectName: "settingsScreen"

    background: null

    SettingsScreenModel {
        id: settings
        objectName: "settingsScreenModel"
    }

    header: ToolBar {
        background: null
        Label {
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            text: settings.title
            font: Theme.text.titleLarge
            color: Theme.color.onSurface
        }
    }

    LoadingState {
        objectName: "settingsLoading"
        anchors.fill: parent
        visible: settings.phase === SettingsScreenModel.Loading
    }
    Column {
        objectName: "settingsFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: settings.phase === SettingsScreenModel.Failed
        spacing: 8
        CustomErrorWidget {
            objectName: "settingsError"
            width: parent.width
            error: settings.error
            retryable: true
            onRetry: settings.retry()
        }
        Button {
            objectName: "settingsReset"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            Accessible.name: settings.resetLabel
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: settings.logoutGlyph
                    size: 18
                    color: Theme.color.error
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: settings.resetLabel
                    textFormat: Text.PlainText
                    font: Theme.text.labelLarge
                    color: Theme.color.error
                }
            }
            onClicked: settings.resetLocalData()
        }
    }

    Flickable {
        id: scroller
        objectName: "settingsContent"
        anchors.fill: parent
        visible: settings.phase === SettingsScreenModel.Ready
        contentWidth: width
        contentHeight: groups.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: groups
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(scroller.width - 48, 720)
            spacing: 24

            SettingsGroup {
                width: groups.width
                title: settings.generalTitle

                SettingsCard {
                    width: groups.width
                    Item {
                        width: parent.width
                        height: 64
                        Label {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: settings.appearanceLabel
                            font: Theme.text.bodyLarge
                            color: Theme.color.onSurface
                        }
                        ComboBox {
                            objectName: "themeModeChoice"
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 160
                            model: settings.themeOptions
                            currentIndex: settings.themeIndex
                            Accessible.name: settings.appearanceLabel
                            onActivated: index => settings.chooseTheme(index)
                        }
                    }
                    AccentColorRow {}
                    SettingsRow {
                        objectName: "regionRow"
                        text: settings.regionLabel
                        subtitle: settings.regionSubtitle
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openRegionPicker()
                    }
                    SettingsRow {
                        objectName: "schoolYearRow"
                        text: settings.schoolYearLabel
                        info: settings.schoolYearInfo
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openSchoolYear()
                    }
                    SettingsRow {
                        objectName: "holidaysRow"
                        text: settings.holidaysLabel
                        info: settings.holidaysInfo
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openHolidays()
                    }
                    SettingsRow {
                        objectName: "timegridRow"
                        text: timetableSection.label
                        subtitle: timetableSection.subtitle
                        info: timetableSection.info
                        arrowGlyph: settings.arrowGlyph
                        enabled: timetableSection.active
                        onClicked: timetableSection.open()

                        TimetableSection {
                            id: timetableSection
                            objectName: "timetableSection"
                        }
                    }
                    SettingsRow {
                        objectName: "gradingDefaultsRow"
                        text: settings.gradingLabel
                        info: settings.gradingInfo
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openGradingDefaults()
                    }
                    SettingsRow {
                        objectName: "shortcutsRow"
                        text: settings.shortcutsLabel
                        subtitle: settings.shortcutsSubtitle
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openKeyboardShortcuts()
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: settings.linksTitle

                SettingsCard {
                    width: groups.width
                    SettingsRow {
                        objectName: "syncStatusRow"
                        text: syncTile.title
                        subtitle: syncTile.subtitle
                        dotColor: syncTile.tone === SyncStatusTile.Success ? Theme.status.success
                                  : syncTile.tone === SyncStatusTile.Activity ? Theme.status.info
                                  : syncTile.tone === SyncStatusTile.Error ? Theme.color.error
                                  : Theme.color.onSurfaceVariant

                        SyncStatusTile {
                            id: syncTile
                            objectName: "syncStatusTile"
                        }
                    }
                    SettingsRow {
                        objectName: "webUntisRow"
                        text: untisSection.configureLabel
                        info: untisSection.configureInfo
                        glyph: untisSection.cloudGlyph
                        arrowGlyph: settings.arrowGlyph
                        onClicked: untisSection.configure()

                        WebUntisSection {
                            id: untisSection
                            objectName: "webUntisSection"
                        }
                    }
                    SettingsRow {
                        objectName: "webUntisRemovalRow"
                        visible: untisSection.removable
                        text: untisSection.removalLabel
                        info: untisSection.removalInfo
                        glyph: untisSection.linkOffGlyph
                        arrowGlyph: settings.arrowGlyph
                        onClicked: untisSection.remove()
                    }
                    SettingsRow {
                        objectName: "webLoginRow"
                        text: settings.webLoginLabel
                        info: settings.webLoginInfo
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openWebLogin()
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: settings.accountTitle

                SettingsCard {
                    width: groups.width
                    SettingsRow {
                        objectName: "emailRow"
                        visible: settings.email !== ""
                        text: settings.emailLabel
                        subtitle: settings.email
                        info: settings.emailInfo
                        arrowGlyph: settings.verifiedGlyph
                        trailingColor: Theme.color.primary
                    }
                    SettingsRow {
                        objectName: "changePasswordRow"
                        text: settings.changePasswordLabel
                        info: settings.changePasswordInfo
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.changePassword()
                    }
                    AccountRows {}
                    SettingsRow {
                        objectName: "devicesRow"
                        text: settings.devicesLabel
                        subtitle: settings.devicesSubtitle
                        info: settings.devicesInfo
                    }
                    SettingsRow {
                        objectName: "logoutRow"
                        text: settings.logoutLabel
                        info: settings.logoutInfo
                        glyph: settings.logoutGlyph
                        danger: true
                        onClicked: settings.logout()
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: settings.deviceSecurityTitle

                SettingsCard {
                    width: groups.width
                    LockSettingsSection {
                        width: groups.width
                        divider: Rectangle {
                            height: 1
                            color: Theme.color.outlineVariant
                        }
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: backupSection.model.title

                SettingsCard {
                    width: groups.width
                    BackupSection {
                        id: backupSection
                        width: groups.width
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: retentionSection.model.title

                SettingsCard {
                    width: groups.width
                    RetentionSection {
                        id: retentionSection
                        width: groups.width
                    }
                }
            }
            SettingsGroup {
                width: groups.width
                title: settings.legalTitle

                SettingsCard {
                    width: groups.width
                    Item {
                        width: parent.width
                        height: 56
                        BrandWordmark {
                            objectName: "settingsWordmark"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            height: 20
                        }
                        Label {
                            objectName: "settingsVersion"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: settings.versionText
                            font: Theme.text.bodyMedium
                            color: Theme.color.onSurfaceVariant
                        }
                    }
                }
                Repeater {
                    model: settings.legalDocuments
                    delegate: SettingsCard {
                        width: groups.width
                        required property var modelData
                        SettingsRow {
                            objectName: "legalRow_" + modelData.key
                            text: modelData.label
                            arrowGlyph: settings.arrowGlyph
                            onClicked: settings.openLegalDocument(modelData.key)
                        }
                    }
                }
                SettingsCard {
                    width: groups.width
                    SettingsRow {
                        objectName: "licensesRow"
                        text: settings.licensesLabel
                        arrowGlyph: settings.arrowGlyph
                        onClicked: settings.openLicenses()
                    }
                }
            }
        }
    }
}
