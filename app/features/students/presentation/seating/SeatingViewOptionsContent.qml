import QtQuick
import Sorvantik.Utils
import Sorvantik.Seating

// "Ansicht anpassen" of the seating plan: the view options of the page's class.
SeatingViewOptions {
    property DialogFrameModel dialog: null
    property var model: null

    // The dialog lies over the window, outside the page's ProviderScope.
    scope: model ? model.scope : null
    classId: model ? model.classId : ""
}
