#pragma once

#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "packages/observability/fire_in_session.h"

#include <QObject>
#include <QString>

namespace sorvantik {

// Opens a dialog of the pupil screens (content and actions are "<files>Content.qml" and
// "<files>Actions.qml" of the module) that owns its state; returns at once.
void openStudentsDialog(QObject* context, QString title, const char* files, QObject* state, double maxWidth = 450);

}  // namespace sorvantik
