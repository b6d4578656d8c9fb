import QtQuick
import QtQuick.Controls
import Sorvantik.Grades
import Sorvantik.Students
import Sorvantik.Theme
import Sorvantik.Widgets

// The pupils of the class: loading, failure with a retry, the empty state, or (narrow) the list
// of tiles followed by the add button and (wide) the class's grade matrix.
Item {
    id: body

    property var model: null
    property bool wide: false

    LoadingState {
        anchors.fill: parent
        visible: body.model.state === StudentListScreenModel.Loading
    }

    CustomErrorWidget {
        objectName: "studentListError"
        anchors.fill: parent
        visible: body.model.state === StudentListScreenModel.Failed
        error: body.model.errorText
        retryable: true
        onRetry: body.model.retry()
    }

    EmptyStateWidget {
        objectName: "studentListEmpty"
        anchors.fill: parent
        visible: body.model.state === StudentListScreenModel.Empty
        title: body.model.emptyTitle
        message: body.model.emptyMessage
        icon: body.model.emptyGlyph
        actionLabel: body.model.addLabel
        actionIcon: body.model.addGlyph
        onAction: () => body.model.openAddStudents()
    }

    ListView {
        id: list
        objectName: "studentList"
        anchors.fill: parent
        visible: body.model.state === StudentListScreenModel.List && !body.wide
        topMargin: 8
        bottomMargin: 90
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: body.model.rows

        // Filled from the roles: a changed row updates its tile, the tile stays.
        delegate: StudentListTile {
            x: 16
            width: list.width - 32
            screen: body.model
        }

        footer: Item {
            width: list.width
            height: 56
            Button {
                objectName: "studentListAdd"
                x: 16
                y: 8
                width: list.width - 32
                height: 48
                contentItem: Row {
                    spacing: 8
                    anchors.centerIn: parent
                    AppIcon { glyph: body.model.addGlyph; size: 20; color: Theme.color.primary; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: body.model.addLabel; color: Theme.color.primary; anchors.verticalCenter: parent.verticalCenter }
                }
                onClicked: body.model.openAddStudents()
            }
        }
    }

    Loader {
        objectName: "studentListMatrix"
        anchors.fill: parent
        active: body.model.state === StudentListScreenModel.List && body.wide
        focus: true
        sourceComponent: GradeMatrixTable {
            classId: body.model.classId
            onEditStudent: (studentId) => body.model.editStudent(studentId)
        }
    }
}
