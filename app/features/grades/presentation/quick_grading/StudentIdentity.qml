import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Theme

// A student's avatar and name: compact in a row (radius 24, large title), large in a column
// (radius 50, medium headline, centred).
Item {
    id: identity
    objectName: "studentIdentity"

    property bool compact: true
    property string name
    property bool absent: false
    property bool homework: false
    property bool material: false
    property bool late: false
    property bool hasNote: false

    implicitWidth: compact ? avatar.width + 12 + nameLabel.implicitWidth : Math.max(avatar.width, nameLabel.implicitWidth)
    implicitHeight: compact ? Math.max(avatar.height, nameLabel.implicitHeight) : avatar.height + 24 + nameLabel.implicitHeight

    QuickGradingStudentAvatar {
        id: avatar
        radius: identity.compact ? 24 : 50
        absent: identity.absent
        homework: identity.homework
        material: identity.material
        late: identity.late
        hasNote: identity.hasNote
        x: identity.compact ? 0 : (identity.width - width) / 2
        y: identity.compact ? (identity.height - height) / 2 : 0
    }

    Label {
        id: nameLabel
        objectName: "studentIdentityName"
        x: identity.compact ? avatar.width + 12 : 0
        y: identity.compact ? (identity.height - height) / 2 : avatar.height + 24
        width: identity.compact ? Math.max(0, identity.width - x) : identity.width
        text: identity.name
        textFormat: Text.PlainText
        maximumLineCount: identity.compact ? 1 : 3
        elide: Text.ElideRight
        wrapMode: identity.compact ? Text.NoWrap : Text.Wrap
        horizontalAlignment: identity.compact ? Text.AlignLeft : Text.AlignHCenter
        font.family: identity.compact ? Theme.text.titleLarge.family : Theme.text.headlineMedium.family
        font.pixelSize: identity.compact ? Theme.text.titleLarge.pixelSize : Theme.text.headlineMedium.pixelSize
        font.weight: Font.Bold
        color: Theme.color.onSurface
    }
}
