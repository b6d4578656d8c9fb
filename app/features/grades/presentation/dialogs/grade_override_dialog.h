#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/universal_grading_form_model.h"
#include "packages/class_register/grades/overrides/grade_override_commands.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/core/grading/grading_system.h"
#include "packages/core/text/terminology.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// Sets, changes or removes the override of one computed result (oral, participation or total) of
// one pupil for a semester or the school year. The value is stored with the scale it was entered
// in, and an existing note is kept. The dialog stays open unless the write took effect.
class GradeOverrideDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("GradeOverrideDialog::show öffnet den Dialog.")
    Q_PROPERTY(sorvantik::UniversalGradingFormModel* form READ form CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(bool hasOverride READ hasOverride CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    struct Inputs
    {
        QString studentName;
        std::optional<GradeOverrideEntity> existingOverride;
        GradingSystemPtr gradingSystem;
        GradeOverrideKind kind = GradeOverrideKind::total;
        GradeScope scope = GradeScope::year;
        QString studentId;
    };

    GradeOverrideDialog(Inputs inputs, std::shared_ptr<GradeOverrideCommands> commands, QObject* opener,
                        QObject* parent = nullptr);

    // Refuses with the read-only notice while writes are blocked; otherwise opens the dialog over
    // the context and answers true at once, without waiting for it to close.
    static QCoro::Task<bool> show(QObject* context, Container& container, Inputs inputs);

    // "Gesamtnote · Schuljahr", a line break and the pupil's name.
    static QString title(GradeOverrideKind kind, GradeScope scope, const Terminology& words,
                         const QString& studentName);
    static QString explanationOf(GradeOverrideKind kind);

    UniversalGradingFormModel* form() const { return m_form; }
    QString explanation() const { return explanationOf(m_inputs.kind); }
    bool hasOverride() const { return m_inputs.existingOverride.has_value(); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString deleteLabel() const { return QStringLiteral("Überschreibung löschen"); }
    QString deleteGlyph() const;
    const std::optional<Decimal>& selected() const { return m_selected; }

    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void remove(QObject* button, sorvantik::DialogFrameModel* dialog);

    // "Speichern": sets the selected value, removes the override when none is selected, or only
    // closes when there is neither.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);
    QCoro::Task<void> confirmAndDelete(QPointer<DialogFrameModel> dialog);

private:
    Inputs m_inputs;
    std::shared_ptr<GradeOverrideCommands> m_commands;
    QPointer<QObject> m_opener;
    UniversalGradingFormModel* m_form = nullptr;
    std::optional<Decimal> m_selected;
};

}  // namespace sorvantik
