import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
import Sorvantik.Utils

// "WebUntis konfigurieren": the note, then server, school name, user name and password, the first
// two with where to find them in the school's WebUntis address.
Column {
    id: content
    objectName: "webUntisCredentials"

    property DialogFrameModel dialog: null
    // A WebUntisCredentialsModel.
    property var model: null

    spacing: 8

    component Hint: Label {
        width: content.width
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    component Field: TextField {
        width: content.width
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: placeholderText
    }

    Label {
        width: content.width
        bottomPadding: 8
        wrapMode: Text.WordWrap
        text: content.model.note
        textFormat: Text.PlainText
        font: Theme.text.bodySmall
        color: Theme.color.onSurfaceVariant
    }
    Field {
        objectName: "untisServer"
        placeholderText: content.model.serverLabel
        text: content.model.server
        onTextEdited: content.model.server = text
        Component.onCompleted: forceActiveFocus()
    }
    Hint { text: content.model.serverHint }
    Field {
        objectName: "untisSchool"
        placeholderText: content.model.schoolLabel
        text: content.model.school
        onTextEdited: content.model.school = text
    }
    Hint { text: content.model.schoolHint }
    Field {
        objectName: "untisUsername"
        placeholderText: content.model.usernameLabel
        text: content.model.username
        onTextEdited: content.model.username = text
    }
    Field {
        objectName: "untisPassword"
        placeholderText: content.model.passwordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        text: content.model.password
        onTextEdited: content.model.password = text
    }
}
