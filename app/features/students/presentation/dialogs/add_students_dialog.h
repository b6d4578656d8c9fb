#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/students/presentation/dialogs/student_preview_rows_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/name_pair.h"
#include "packages/class_register/students/student_addition_planner.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_import_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// Adds pupils to a class from typed or pasted names, with a live preview that marks the names
// the class already has. The class's names are read once, when the dialog opens.
class AddStudentsDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AddStudentsDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool swap READ swap NOTIFY changed)
    Q_PROPERTY(bool includeDuplicates READ includeDuplicates WRITE setIncludeDuplicates NOTIFY changed)
    Q_PROPERTY(QString inputLabel READ inputLabel CONSTANT)
    Q_PROPERTY(QString inputHint READ inputHint CONSTANT)
    Q_PROPERTY(QString swapLabel READ swapLabel CONSTANT)
    Q_PROPERTY(bool showsSwap READ showsSwap NOTIFY changed)
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY changed)
    Q_PROPERTY(QString previewHeading READ previewHeading NOTIFY changed)
    // The planned pupils (roles name, duplicate, struck, glyph).
    Q_PROPERTY(sorvantik::StudentPreviewRowsModel* previewRows READ previewRows CONSTANT)
    Q_PROPERTY(QString duplicateNote READ duplicateNote CONSTANT)
    Q_PROPERTY(bool showsIncomplete READ showsIncomplete NOTIFY changed)
    Q_PROPERTY(QString incompleteHeading READ incompleteHeading NOTIFY changed)
    Q_PROPERTY(QStringList incompleteLines READ incompleteLines NOTIFY changed)
    Q_PROPERTY(bool showsDuplicateSwitch READ showsDuplicateSwitch NOTIFY changed)
    Q_PROPERTY(QString duplicateSwitchLabel READ duplicateSwitchLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    AddStudentsDialog(SchoolClassEntity schoolClass, QList<NamePair> existing,
                      std::shared_ptr<StudentCommands> commands, QObject* opener, QObject* parent = nullptr);

    // Reads the class's pupils, then opens the dialog over the context; ends when it has closed,
    // at once when the context is gone by then. A failed read reaches the caller.
    static QCoro::Task<void> show(QObject* context, Container& container, SchoolClassEntity schoolClass);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool swap() const { return m_swap; }
    bool includeDuplicates() const { return m_includeDuplicates; }
    void setIncludeDuplicates(bool include);

    QString inputLabel() const;
    QString inputHint() const;
    QString swapLabel() const { return QStringLiteral("Vor-/Nachname tauschen"); }
    bool showsSwap() const { return !m_text.trimmed().isEmpty(); }
    bool showsPreview() const { return !m_plan.isEmpty(); }
    QString previewHeading() const;
    StudentPreviewRowsModel* previewRows() { return &m_preview; }
    QString duplicateNote() const { return QStringLiteral("bereits vorhanden"); }
    bool showsIncomplete() const { return showsPreview() && !m_parsed.incompleteLines.isEmpty(); }
    QString incompleteHeading() const;
    QStringList incompleteLines() const;
    bool showsDuplicateSwitch() const { return m_plan.duplicateCount() > 0; }
    QString duplicateSwitchLabel() const { return QStringLiteral("Duplikate trotzdem anlegen"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString confirmLabel() const;
    bool canConfirm() const { return !resolveWrites().isEmpty(); }

    // Every planned name with include-duplicates on, else the new ones.
    QList<NamePair> resolveWrites() const;

    Q_INVOKABLE void toggleSwap();
    // "n hinzufügen", guarded by the dialog around the button.
    Q_INVOKABLE void confirm(QObject* button, sorvantik::DialogFrameModel* dialog);
    // Writes the names; closes the dialog only when they were stored.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    SchoolClassEntity m_schoolClass;
    QList<NamePair> m_existing;
    std::shared_ptr<StudentCommands> m_commands;
    QPointer<QObject> m_opener;
    QString m_text;
    bool m_swap = false;
    bool m_includeDuplicates = false;
    StudentImportResult m_parsed;
    StudentAdditionPlan m_plan;
    StudentPreviewRowsModel m_preview;
};

}  // namespace sorvantik
