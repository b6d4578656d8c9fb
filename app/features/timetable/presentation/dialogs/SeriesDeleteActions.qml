import QtQuick
import Sorvantik.Timetable

// "Abbrechen" closes it.
CloseOnlyActions {}
