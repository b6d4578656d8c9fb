import QtQuick
import Sorvantik.Settings

// The account rows: "Konto verwalten" in the browser and new recovery words.
Column {
    id: rows

    width: parent ? parent.width : 0

    AccountSection {
        id: account
        objectName: "accountSection"
    }

    SettingsRow {
        objectName: "manageAccountRow"
        width: rows.width
        text: account.manageLabel
        subtitle: account.manageSubtitle
        info: account.manageInfo
        glyph: account.manageGlyph
        arrowGlyph: account.openInNewGlyph
        onClicked: account.openAccountManagement()
    }
    SettingsRow {
        objectName: "rotateWordsRow"
        width: rows.width
        text: account.rotateLabel
        subtitle: account.rotateSubtitle
        glyph: account.rotateGlyph
        onClicked: account.rotateRecoveryWords()
    }
}
