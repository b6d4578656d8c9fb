import QtQuick
import Sorvantik.Timetable

// "Schließen" closes it.
CloseOnlyActions {}
