#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QObject;

namespace sorvantik {

class Container;

// Asks before a pupil is deleted with all its grades and events; true only for "Löschen".
QCoro::Task<bool> askDeleteStudent(QObject* context, StudentUIModel student);
// Deletes the pupil under the progress overlay and reports the outcome while the calling view is
// still shown. Answers whether the deletion took effect.
QCoro::Task<bool> deleteStudent(QObject* context, Container& container, StudentUIModel student);
// askDeleteStudent, then deleteStudent while the calling view is still shown.
QCoro::Task<bool> confirmDeleteStudent(QObject* context, Container& container, StudentUIModel student);
// The same with the pupil commands in hand (for a dialog whose container may be gone by then).
QCoro::Task<bool> confirmDeleteStudent(QObject* context, std::shared_ptr<StudentCommands> commands,
                                       StudentUIModel student);

// The checklist manager of a class, and the dialogs it leads to. Each returns at once; outcomes
// are reported over the opening view.
void showManageChecklistsDialog(QObject* context, Container& container, QString classId);
void showAddCustomColumnDialog(QObject* context, Container& container, QString classId);
void showRenameChecklistDialog(QObject* context, Container& container, QString checklistId, QString currentName);

}  // namespace sorvantik
