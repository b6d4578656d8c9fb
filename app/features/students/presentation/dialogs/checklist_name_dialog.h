/*
 * Holds the typed name and what is needed to store it, for creating and renaming alike. The
 * private constructor leaves the two static functions as the way to get an instance. Whether
 * m_renamedId is set steers the labels, the hint and the command that submit runs.
 */
#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/checklists/checklist_commands.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// The one-field dialog that names a new checklist or renames one. A blank name, or the current
// one, closes it without writing.
class ChecklistNameDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Checklisten-Dialoge öffnen ihn.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

public:
    // Opens the dialog over the context; the outcome is reported there. Both return at once.
    static void showForNew(QObject* context, std::shared_ptr<ChecklistCommands> commands, QString classId);
    static void showForRename(QObject* context, std::shared_ptr<ChecklistCommands> commands, QString checklistId,
                              QString currentName);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Exactly one of label and hint has text: a rename shows the label, a new checklist the hint.
    QString fieldLabel() const { return m_renamedId ? QStringLiteral("Neuer Name") : QString(); }
    QString hint() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString confirmLabel() const { return m_renamedId ? ActionLabels::save() : QStringLiteral("Hinzufügen"); }

    Q_INVOKABLE void confirm(QObject* button, sorvantik::DialogFrameModel* dialog);
    // The QPointer turns null if the frame is destroyed while the write is awaited.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void textChanged();

private:
    ChecklistNameDialog(std::shared_ptr<ChecklistCommands> commands, QString classId, std::optional<QString> renamedId,
                        QString currentName, QObject* opener);

    std::shared_ptr<ChecklistCommands> m_commands;
    // Empty for a rename, which needs only the checklist's id and the new name.
    QString m_classId;
    // Fixed at construction, which is what lets the label and hint properties be CONSTANT.
    std::optional<QString> m_renamedId;
    // Must stay declared before m_text, which the constructor initialises from this member.
    QString m_currentName;
    QPointer<QObject> m_opener;
    QString m_text;
};

}  // namespace sorvantik
