import QtQuick
import QtQuick.Controls

// The check box of a checklist cell. It shows the value the model holds for it (the teacher's
// tick at once, the stored one once no write is open); a click asks the cell to run its action.
CheckBox {
    id: box

    signal toggled()

    checkable: false
    focusPolicy: Qt.NoFocus
    padding: 0
    Accessible.ignored: true
    onClicked: box.toggled()
}
