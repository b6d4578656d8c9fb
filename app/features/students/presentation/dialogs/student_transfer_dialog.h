#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/students/presentation/student_pick_rows_model.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/i_student_queries.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// "Lernende übernehmen": copies or moves pupils of another class of the target's school year into
// the target class. Names are not compared with the target's pupils.
class StudentTransferDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("StudentTransferDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString sourceLabel READ sourceLabel CONSTANT)
    Q_PROPERTY(QStringList sourceEntries READ sourceEntries NOTIFY sourcesChanged)
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY sourcesChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY studentsChanged)
    Q_PROPERTY(QString studentsHeader READ studentsHeader NOTIFY studentsChanged)
    Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY selectionChanged)
    // The source's pupils with their ticks (roles studentId, name, selected).
    Q_PROPERTY(sorvantik::StudentPickRowsModel* rows READ rowsModel CONSTANT)
    Q_PROPERTY(QString modeLabel READ modeLabel CONSTANT)
    Q_PROPERTY(QStringList modeOptions READ modeOptions CONSTANT)
    Q_PROPERTY(bool move READ move WRITE setMove NOTIFY moveChanged)
    Q_PROPERTY(QString moveNote READ moveNote CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY moveChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY selectionChanged)

public:
    StudentTransferDialog(SchoolClassEntity target, std::shared_ptr<IClassQueries> classes,
                          std::shared_ptr<IStudentQueries> students, std::shared_ptr<StudentCommands> commands,
                          QObject* opener, QObject* parent = nullptr);

    // Opens the dialog over the context; returns at once.
    static void show(QObject* context, Container& container, SchoolClassEntity target);

    QString sourceLabel() const { return QStringLiteral("Quell-Klasse auswählen"); }
    QStringList sourceEntries() const;
    int sourceIndex() const;
    bool hasSource() const { return !m_sourceId.isEmpty(); }
    QString studentsHeader() const;
    bool allSelected() const;
    QString selectAllLabel() const { return allSelected() ? QStringLiteral("Keine") : QStringLiteral("Alle"); }
    StudentPickRowsModel* rowsModel() { return &m_rows; }
    QString modeLabel() const { return QStringLiteral("Aktion für ausgewählte Lernende"); }
    QStringList modeOptions() const { return {QStringLiteral("Kopieren"), QStringLiteral("Verschieben")}; }
    bool move() const { return m_move; }
    void setMove(bool move);
    QString moveNote() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString confirmLabel() const { return m_move ? QStringLiteral("Verschieben") : QStringLiteral("Kopieren"); }
    bool canConfirm() const { return !m_selected.isEmpty(); }

    // The offered sources: same school year, not the target, by name in code-unit order.
    const QList<SchoolClassEntity>& sources() const { return m_sources; }
    const QList<StudentUIModel>& students() const { return m_students; }
    // In the order they were ticked.
    const QStringList& selectedIds() const { return m_selected; }

    // Makes the source at that index the source and loads its pupils; an index outside the list
    // changes nothing.
    Q_INVOKABLE void chooseSource(int index);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void setSelected(const QString& studentId, bool selected);
    Q_INVOKABLE void confirm(QObject* button, sorvantik::DialogFrameModel* dialog);
    // Copies or moves the selection; the dialog closes only when that took effect.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void sourcesChanged();
    // Another source, or its pupils loaded.
    void studentsChanged();
    // A tick set or cleared (also when the pupils change).
    void selectionChanged();
    void moveChanged();

private:
    void setClasses(const QList<SchoolClassEntity>& classes);
    QCoro::Task<void> loadStudents(QString classId, quint64 generation);
    // After the pupils or the ticks changed: the rows, and the signals of both.
    void refreshRows(bool studentsToo);

    SchoolClassEntity m_target;
    std::shared_ptr<IClassQueries> m_classes;
    std::shared_ptr<IStudentQueries> m_studentQueries;
    std::shared_ptr<StudentCommands> m_commands;
    QPointer<QObject> m_opener;
    QList<SchoolClassEntity> m_sources;
    QString m_sourceId;
    // Counts the choices; a load that finishes after a later choice is dropped.
    quint64 m_generation = 0;
    QList<StudentUIModel> m_students;
    QStringList m_selected;
    bool m_move = false;
    Subscription m_subscription;
    StudentPickRowsModel m_rows;
};

}  // namespace sorvantik
