#pragma once

#include "app/core/presentation/root_scoped_view_model.h"

#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The account rows of the settings and of the account page: the account management on the web
// site, and new recovery words.
class AccountSection : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString manageLabel READ manageLabel CONSTANT)
    // The account-management address without its scheme.
    Q_PROPERTY(QString manageSubtitle READ manageSubtitle CONSTANT)
    Q_PROPERTY(QString manageInfo READ manageInfo CONSTANT)
    Q_PROPERTY(QString manageGlyph READ manageGlyph CONSTANT)
    Q_PROPERTY(QString openInNewGlyph READ openInNewGlyph CONSTANT)
    Q_PROPERTY(QString rotateLabel READ rotateLabel CONSTANT)
    Q_PROPERTY(QString rotateSubtitle READ rotateSubtitle CONSTANT)
    Q_PROPERTY(QString rotateGlyph READ rotateGlyph CONSTANT)

public:
    using RootScopedViewModel::RootScopedViewModel;

    QString manageLabel() const { return QStringLiteral("Konto verwalten"); }
    QString manageSubtitle() const;
    QString manageInfo() const { return QStringLiteral("Konto verwalten, E-Mail ändern oder Konto löschen"); }
    QString manageGlyph() const;
    QString openInNewGlyph() const;
    QString rotateLabel() const { return QStringLiteral("Wiederherstellungs-Wörter erneuern"); }
    QString rotateSubtitle() const
    {
        return QStringLiteral("Neue 12 Wörter erzeugen – die bisherigen werden ungültig");
    }
    QString rotateGlyph() const;

    // Opens the account management in the browser; a browser that cannot be asked is logged.
    Q_INVOKABLE void openAccountManagement();
    // The recovery-word rotation, as a page over this one.
    Q_INVOKABLE void rotateRecoveryWords();
};

// The account page ("/dashboard/konto"): its title and back button.
class AccountScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)

public:
    using QObject::QObject;

    QString title() const { return QStringLiteral("Konto"); }
    QString backGlyph() const;
    QString backLabel() const { return QStringLiteral("Zurück"); }
};

}  // namespace sorvantik
