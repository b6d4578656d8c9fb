/*
 * Declares the state behind the promotion dialog and the call that opens it. QML reads the
 * properties and sends edits to the model, which forwards row edits to its PromotionRowsModel and
 * then derives the plan again. planReady follows from that plan and decides whether submit() does
 * anything. The outcome leaves through a shared receipt that outlives the model, and
 * PromoteClassesDialog::show() returns it to the caller.
 */
#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/classes/presentation/dialogs/promotion_rows_model.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/class_promotion.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// The promotion dialog while it is open: the rows, the options, the target year and the plan
// they make, recomputed at every change.
class PromoteClassesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PromoteClassesDialog öffnet den Dialog.")
    Q_PROPERTY(sorvantik::PromotionRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString targetYear READ targetYear NOTIFY changed)
    // The chooser shows with two or more choices.
    Q_PROPERTY(QStringList yearChoices READ yearChoices CONSTANT)
    Q_PROPERTY(int targetIndex READ targetIndex WRITE setTargetIndex NOTIFY changed)
    Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
    Q_PROPERTY(bool seating READ seating WRITE setSeating NOTIFY changed)
    Q_PROPERTY(bool checklists READ checklists WRITE setChecklists NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool planReady READ planReady NOTIFY changed)
    Q_PROPERTY(QString targetLabel READ targetLabel CONSTANT)
    Q_PROPERTY(QString classesCaption READ classesCaption CONSTANT)
    Q_PROPERTY(QString newNameHint READ newNameHint CONSTANT)
    Q_PROPERTY(QString takeAlongCaption READ takeAlongCaption CONSTANT)
    Q_PROPERTY(QString seatingLabel READ seatingLabel CONSTANT)
    Q_PROPERTY(QString seatingHint READ seatingHint CONSTANT)
    Q_PROPERTY(QString checklistsLabel READ checklistsLabel CONSTANT)
    Q_PROPERTY(QString checklistsHint READ checklistsHint CONSTANT)
    Q_PROPERTY(QString takeAlongNote READ takeAlongNote CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString submitGlyph READ submitGlyph CONSTANT)

public:
    // `sources` become the rows, while `allClasses` is what the plan is checked against.
    // `targetYear` should be one of `yearChoices` if the chooser is to show it as selected.
    PromoteClassesModel(QList<SchoolClassEntity> allClasses, const QList<SchoolClassEntity>& sources,
                        QString targetYear, QStringList yearChoices, std::shared_ptr<ClassCommands> commands,
                        QObject* parent = nullptr);

    // The model is the parent of the rows, so the pointer is valid for as long as the model lives.
    PromotionRowsModel* rows() const { return m_rows; }
    QString targetYear() const { return m_targetYear; }
    QStringList yearChoices() const { return m_yearChoices; }
    // Derived from the year instead of being stored: with two choices and the second as target it
    // is 1, and -1 when the target is not in the list.
    int targetIndex() const { return int(m_yearChoices.indexOf(m_targetYear)); }
    void setTargetIndex(int index);
    QString targetText() const { return QStringLiteral("Zieljahr: ") + m_targetYear; }
    bool seating() const { return m_options.seating; }
    void setSeating(bool on);
    bool checklists() const { return m_options.checklists; }
    void setChecklists(bool on);
    QString errorText() const { return m_errorText; }
    QString submitLabel() const;
    // Recomputed state, not a flag of its own: it turns true or false with the plan that replan()
    // last built.
    bool planReady() const { return std::holds_alternative<PlanReady>(m_plan); }
    QString targetLabel() const { return QStringLiteral("Zieljahr"); }
    QString classesCaption() const { return QStringLiteral("Klassen"); }
    QString newNameHint() const { return QStringLiteral("Neuer Name"); }
    QString takeAlongCaption() const { return QStringLiteral("Mitnehmen"); }
    QString seatingLabel() const { return QStringLiteral("Sitzplan"); }
    QString seatingHint() const { return QStringLiteral("Sitzpositionen und Raum"); }
    QString checklistsLabel() const { return QStringLiteral("Checklisten"); }
    QString checklistsHint() const { return QStringLiteral("Nur die Spalten, keine Häkchen"); }
    QString takeAlongNote() const
    {
        return QStringLiteral(
            "Immer mit: Namensliste, Einstellungen, Raumgröße. Nicht mit: Noten, Leistungsnachweise, "
            "Tagesdaten, Stundenplan-Serien und die Untis-Kopplung; die kommt mit dem nächsten Abgleich.");
    }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString submitGlyph() const;
    // Refers to the member, so the next edit replaces what a caller sees through it. Copy it to
    // keep it across a wait.
    const PromotionPlanResult& plan() const { return m_plan; }

    // Row edits go through here and not straight to the rows model, because its setters alone
    // would leave the plan and the notes stale.
    Q_INVOKABLE void setRowSelected(int row, bool selected);
    Q_INVOKABLE void setRowName(int row, const QString& name);
    // The button or the last field's action key; nothing while the plan is not ready. The dialog
    // closes once the promotion went through.
    Q_INVOKABLE void submit(QObject* button, sorvantik::DialogFrameModel* dialog);

    // The receipt of the promotion that went through, read after the dialog closed.
    std::shared_ptr<std::optional<PromotionReceipt>> receipt() const { return m_receipt; }

Q_SIGNALS:
    // One signal serves all the properties that can change, so a single emit after an edit
    // refreshes year, options, error, label and readiness together.
    void changed();

private:
    // Takes the guarded pointer by value, so the coroutine frame owns its copy and sees null if
    // the dialog goes away.
    QCoro::Task<void> runSubmit(QPointer<DialogFrameModel> dialog);
    // Has to follow each change to the rows, the target year or the options, since m_plan depends
    // on all three.
    void replan();

    // The classes as they were when the dialog opened. They are not reloaded while it is open, so
    // name conflicts are judged against this state.
    QList<SchoolClassEntity> m_allClasses;
    // Owned through the QObject parent, not by this pointer.
    PromotionRowsModel* m_rows;
    QString m_targetYear;
    QStringList m_yearChoices;
    PromotionOptions m_options;
    PromotionPlanResult m_plan;
    // The message of the last failed submit, empty otherwise. It is cleared when a row's selection
    // or name really changes.
    QString m_errorText;
    std::shared_ptr<ClassCommands> m_commands;
    // Shared with runSubmit() and show(), which both may need it after the model is gone. The
    // inner optional stays empty until a write succeeds.
    std::shared_ptr<std::optional<PromotionReceipt>> m_receipt = std::make_shared<std::optional<PromotionReceipt>>();
};

// Opens the dialog around a new PromoteClassesModel and waits until it closes. The parameters are
// taken by value where they must last, since show() is a coroutine.
class PromoteClassesDialog
{
public:
    // The receipt, or none when the dialog was closed without promoting.
    static QCoro::Task<std::optional<PromotionReceipt>> show(QObject* context, QList<SchoolClassEntity> allClasses,
                                                             Container& container, QList<SchoolClassEntity> sources,
                                                             QString targetYear, QStringList yearChoices);
};

}  // namespace sorvantik
