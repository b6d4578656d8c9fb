#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/universal_grading_form_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/student_entity.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// One pupil's grade in one assessment: value and note in the class's exam scale, "Fertig" saves
// (or, with neither, deletes the grade there is), and "Note löschen" after a question. The dialog
// stays open with its values unless the write took effect.
class AssessmentGradeDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AssessmentGradeDialog::show öffnet den Dialog.")
    Q_PROPERTY(sorvantik::UniversalGradingFormModel* form READ form CONSTANT)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool hasGrade READ hasGrade CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    struct Inputs
    {
        AssessmentEntity assessment;
        QString studentName;
        std::optional<GradeEntity> existingGrade;
        SchoolClassEntity schoolClass;
        StudentEntity student;
    };

    AssessmentGradeDialog(Inputs inputs, std::shared_ptr<GradeCommands> commands, QObject* opener,
                          QObject* parent = nullptr);

    // Refuses with the read-only notice while writes are blocked; otherwise opens the dialog over
    // the context and answers true at once, without waiting for it to close.
    static QCoro::Task<bool> show(QObject* context, Container& container, Inputs inputs);

    UniversalGradingFormModel* form() const { return m_form; }
    QString note() const { return m_note; }
    void setNote(const QString& note);
    bool hasGrade() const { return m_inputs.existingGrade.has_value(); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString doneLabel() const { return QStringLiteral("Fertig"); }
    QString deleteLabel() const { return QStringLiteral("Note löschen"); }
    QString deleteGlyph() const;
    const std::optional<Decimal>& selected() const { return m_selected; }

    Q_INVOKABLE void finish(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void remove(QObject* button, sorvantik::DialogFrameModel* dialog);

    // "Fertig": saves, deletes or only closes.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);
    QCoro::Task<void> confirmAndDelete(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void noteChanged();

private:
    Inputs m_inputs;
    std::shared_ptr<GradeCommands> m_commands;
    QPointer<QObject> m_opener;
    UniversalGradingFormModel* m_form = nullptr;
    QString m_note;
    std::optional<Decimal> m_selected;
};

}  // namespace sorvantik
