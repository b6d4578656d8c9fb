#pragma once

#include <QObject>
#include <QString>

namespace sorvantik {

// Opens a dialog of the timetable ("<files>Content.qml" and "<files>Actions.qml" of the module)
// that owns its state; returns at once.
void openTimetableDialog(QObject* context, QString title, const char* files, QObject* state, double maxWidth = 450);

}  // namespace sorvantik
