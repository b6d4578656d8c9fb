/*
 * Declares the model behind a QML dialog that lists checklists and offers actions on them. One
 * subscription feeds both the entity list, used for lookups by id, and the rows model shown in the
 * view, so the two hold the same checklists. QML passes ids to the invokable methods; the two
 * coroutines then do the waiting work on an entity of their own. The opener is only observed, not
 * owned.
 */
#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/students/presentation/dialogs/checklist_rows_model.h"
#include "packages/class_register/checklists/checklist_commands.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// The checklist manager of a class: the live list of its checklists, hidden ones included, with
// their visibility, rename and delete actions. Each action writes at once; the manager stays
// open except for renaming and adding, which replace it with their own dialog.
class ChecklistManagerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showManageChecklistsDialog öffnet den Dialog.")
    Q_PROPERTY(ChecklistRowsModel* rows READ rowsModel CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString renameTooltip READ renameTooltip CONSTANT)
    Q_PROPERTY(QString deleteTooltip READ deleteTooltip CONSTANT)
    Q_PROPERTY(QString editGlyph READ editGlyph CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString newLabel READ newLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)

public:
    ChecklistManagerModel(Container& container, QString classId, QObject* opener, QObject* parent = nullptr);

    // Points to a member, so it lives exactly as long as this model and must not be deleted by a
    // caller.
    ChecklistRowsModel* rowsModel() { return &m_rows; }
    bool empty() const { return m_checklists.isEmpty(); }
    QString emptyText() const { return QStringLiteral("Noch keine Checklisten – lege unten die erste an."); }
    QString renameTooltip() const { return QStringLiteral("Liste umbenennen"); }
    QString deleteTooltip() const { return QStringLiteral("Liste löschen"); }
    QString editGlyph() const;
    QString deleteGlyph() const;
    QString addGlyph() const;
    QString newLabel() const { return QStringLiteral("Neue Checkliste"); }
    QString doneLabel() const { return QStringLiteral("Fertig"); }

    Q_INVOKABLE void toggleHidden(QObject* button, const QString& checklistId);
    Q_INVOKABLE void remove(QObject* button, const QString& checklistId);
    Q_INVOKABLE void rename(sorvantik::DialogFrameModel* dialog, const QString& checklistId);
    Q_INVOKABLE void addNew(sorvantik::DialogFrameModel* dialog);

    // Both coroutines take the entity by value: the copy lives in the coroutine frame, whereas a
    // reference into m_checklists could dangle once the list is replaced during the wait.
    QCoro::Task<void> setHidden(ChecklistEntity checklist);
    QCoro::Task<void> confirmRemove(ChecklistEntity checklist);

Q_SIGNALS:
    void emptyChanged();

private:
    // Returns null when the current list has no checklist with that id.
    const ChecklistEntity* find(const QString& checklistId) const;

    QString m_classId;
    std::shared_ptr<ChecklistCommands> m_commands;
    QPointer<QObject> m_opener;
    QList<ChecklistEntity> m_checklists;
    ChecklistRowsModel m_rows;
    // Declared last and therefore destroyed first, before the list and rows that the listener's
    // callback writes to.
    Subscription m_subscription;
};

}  // namespace sorvantik
