#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/classes/presentation/dialogs/class_import_rows_model.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/class_import.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/injection/container.h"
#include "packages/webuntis/importable_class.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

enum class MappingDialogResult { imported, cancelled };

// The first proposal per course: the first class of the year whose name matches the WebUntis
// class name (textMatchKey), else a new class. yearClasses in the chooser's order.
QList<ClassImportTarget> proposedTargets(const QList<ClassImportEntry>& entries,
                                         const QList<SchoolClassEntity>& yearClasses);

// The mapping dialog while it is open: per course the chosen target among "+ Als neue Klasse
// anlegen", "Nicht importieren" and the classes of the year.
class ClassImportMappingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ClassImportMappingDialog öffnet den Dialog.")
    Q_PROPERTY(sorvantik::ClassImportRowsModel* rows READ rows CONSTANT)
    // The chooser's entries, the same for every course: {label, tone} with tone "primary",
    // "error" or "plain".
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    ClassImportMappingModel(QString year, const QList<ImportableClass>& importable,
                            const QList<SchoolClassEntity>& allClasses, std::shared_ptr<ClassCommands> commands,
                            QObject* parent = nullptr);

    ClassImportRowsModel* rows() { return &m_rows; }
    QVariantList choices() const;
    QString errorText() const { return m_errorText; }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    // The mapping as it would be saved, in course order.
    ClassImportMap mapping() const;
    const QList<ClassImportEntry>& entries() const { return m_entries; }

    // A choice of the chooser replaces the course's target.
    Q_INVOKABLE void choose(int row, int choice);
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> runSave(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void errorTextChanged();

private:
    int choiceOf(const ClassImportTarget& target) const;
    ClassImportTarget targetOf(int choice) const;
    void refreshRows();
    void setErrorText(const QString& text);

    QString m_year;
    QList<ClassImportEntry> m_entries;
    QList<SchoolClassEntity> m_yearClasses;
    QList<ClassImportTarget> m_targets;
    QString m_errorText;
    std::shared_ptr<ClassCommands> m_commands;
    ClassImportRowsModel m_rows;
};

class ClassImportMappingDialog
{
public:
    // imported only when the save went through; any other close is cancelled.
    static QCoro::Task<MappingDialogResult> show(QString year, QList<ImportableClass> importable, QObject* context,
                                                 QList<SchoolClassEntity> allClasses, Container& container);
};

}  // namespace sorvantik
