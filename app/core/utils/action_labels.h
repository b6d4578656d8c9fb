#pragma once

#include <QString>

namespace sorvantik {

// The labels of the actions many dialogs share, so that each is written once.
struct ActionLabels
{
    static QString cancel() { return QStringLiteral("Abbrechen"); }
    static QString save() { return QStringLiteral("Speichern"); }
};

}  // namespace sorvantik
