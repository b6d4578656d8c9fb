#pragma once

#include <QObject>
#include <QString>

namespace sorvantik {

// Opens a dialog of a QML module ("<files>Content.qml" and "<files>Actions.qml" of the module
// Sorvantik.<module>) whose state object it owns and deletes after it closed; returns at once.
void openModuleDialog(QObject* context, QString title, const QString& module, const char* files, QObject* state,
                      double maxWidth = 450);

}  // namespace sorvantik
