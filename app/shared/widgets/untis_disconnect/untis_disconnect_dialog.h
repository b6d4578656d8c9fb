#pragma once

#include "app/core/utils/action_labels.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

namespace sorvantik {

class Container;
class UntisImportCommands;

// The texts of the dialog "WebUntis trennen"; its two options close it with "nurTrennen" or
// "planLoeschen".
class UntisDisconnectModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showUntisDisconnectDialog öffnet den Dialog.")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString linkOffGlyph READ linkOffGlyph CONSTANT)
    Q_PROPERTY(QString keepTitle READ keepTitle CONSTANT)
    Q_PROPERTY(QString keepSubtitle READ keepSubtitle CONSTANT)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteSubtitle READ deleteSubtitle CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    using QObject::QObject;

    QString text() const;
    QString linkOffGlyph() const;
    QString keepTitle() const { return QStringLiteral("Nur trennen"); }
    QString keepSubtitle() const;
    QString deleteTitle() const { return QStringLiteral("Trennen und Plan löschen"); }
    QString deleteSubtitle() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
};

// Removes every imported WebUntis lesson; on success the toast "Importierter Stundenplan
// gelöscht." and onDone. A context that is gone meanwhile gets no toast and no callback.
QCoro::Task<void> entfernePlan(QObject* context, std::shared_ptr<UntisImportCommands> commands,
                               std::function<void()> onDone);

// Ends the WebUntis link of the session. Linked (credentials stored): the dialog "WebUntis
// trennen" offers to remove the credentials alone or also the imported plan; the credentials go
// first, so a failure there leaves the plan. Completes when the dialog has closed. Not linked:
// asks whether to delete the plan left over and completes after that removal. onDone runs once
// after a removal that took effect.
QCoro::Task<void> showUntisDisconnectDialog(QObject* context, Container& session, bool linked,
                                            std::function<void()> onDone = {});

}  // namespace sorvantik
