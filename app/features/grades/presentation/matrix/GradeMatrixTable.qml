import QtQuick
import Sorvantik.Grades
import Sorvantik.Theme
import Sorvantik.Widgets

// The grade matrix of a class in the class's student area: loading, a failure with its retry,
// the empty state, or the grid. A long press or right click on a name asks the student screens
// (`editStudent`) to open their edit dialog.
Item {
    id: matrix
    objectName: "gradeMatrixTable"

    property string classId: ""
    readonly property alias model: matrixModel

    signal editStudent(string studentId)

    GradeMatrixTableModel {
        id: matrixModel
        objectName: "gradeMatrixTableModel"
        classId: matrix.classId
        availableWidth: matrix.width
        textScale: Theme.fontFactor
        density: Theme.visualDensity
        onEditStudentRequested: (studentId) => matrix.editStudent(studentId)
    }

    LoadingState {
        anchors.fill: parent
        visible: matrixModel.state === GradeMatrixTableModel.Loading
    }

    CustomErrorWidget {
        objectName: "gradeMatrixError"
        anchors.fill: parent
        visible: matrixModel.state === GradeMatrixTableModel.Failed
        error: matrixModel.errorText
        retryable: true
        onRetry: matrixModel.retry()
    }

    EmptyStateWidget {
        objectName: "gradeMatrixEmpty"
        anchors.fill: parent
        visible: matrixModel.state === GradeMatrixTableModel.Empty
        title: matrixModel.emptyTitle
        message: matrixModel.emptyMessage
        icon: matrixModel.emptyGlyph
        actionLabel: matrixModel.addLabel
        actionIcon: matrixModel.addGlyph
        onAction: () => matrixModel.addAssessment()
    }

    Loader {
        objectName: "gradeMatrixGridLoader"
        width: parent.width
        height: Math.min(parent.height, matrixModel.frameHeight)
        focus: true
        active: matrixModel.state === GradeMatrixTableModel.Grid
        sourceComponent: MatrixTableGrid {
            table: matrixModel
        }
    }
}
