/*
 * Describes a page of fixed German texts with one button. It keeps no state, so all its properties
 * are CONSTANT and it declares no signal of its own; proceed() is the only action.
 */
#pragma once

#include "app/core/presentation/root_scoped_view_model.h"

#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// "/recovery": the entry page that leads to the recovery form.
class RecoveryKeyModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString buttonLabel READ buttonLabel CONSTANT)
    Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)

public:
    using RootScopedViewModel::RootScopedViewModel;

    QString barTitle() const { return QStringLiteral("Sicherheit"); }
    QString heading() const { return QStringLiteral("Zugriff wiederherstellen"); }
    QString text() const
    {
        return QStringLiteral("Stelle deinen Zugriff über deinen 12-Wort-Wiederherstellungs-Schlüssel wieder her.");
    }
    QString buttonLabel() const { return QStringLiteral("Zur Wiederherstellung"); }
    QString lockGlyph() const;

    // Only navigates to the form, which asks for the words itself; nothing typed passes through
    // here.
    Q_INVOKABLE void proceed();
};

}  // namespace sorvantik
