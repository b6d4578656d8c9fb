#pragma once

#include "app/core/providers/view_model.h"
#include "app/features/students/presentation/student_tile_list_model.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The class details screen: the class's pupils with their checklist ticks, and the ways to add,
// delete and tick them, to manage the checklists and to change the class's settings. It keeps no
// state of its own; everything follows the watched providers of the class.
class StudentListScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString classId READ classId NOTIFY titleChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // The tiles (roles studentId, name, initial, chips: maps of id, label, ticked).
    Q_PROPERTY(StudentTileListModel* rows READ rowsModel CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString checklistsLabel READ checklistsLabel CONSTANT)
    Q_PROPERTY(QString checklistsGlyph READ checklistsGlyph CONSTANT)
    Q_PROPERTY(QString seatingLabel READ seatingLabel CONSTANT)
    Q_PROPERTY(QString seatingGlyph READ seatingGlyph CONSTANT)
    Q_PROPERTY(QString settingsLabel READ settingsLabel CONSTANT)
    Q_PROPERTY(QString settingsGlyph READ settingsGlyph CONSTANT)
    Q_PROPERTY(QString exportLabel READ exportLabel CONSTANT)
    Q_PROPERTY(QString exportGlyph READ exportGlyph CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)
    Q_PROPERTY(QString chevronGlyph READ chevronGlyph CONSTANT)
    // Below the name of a pupil row that cannot be read.
    Q_PROPERTY(QString unreadableHint READ unreadableHint CONSTANT)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY stateChanged)
    Q_PROPERTY(QString quickGradeLabel READ quickGradeLabel CONSTANT)
    Q_PROPERTY(QString quickGradeGlyph READ quickGradeGlyph CONSTANT)
    Q_PROPERTY(QString gradeOneLabel READ gradeOneLabel CONSTANT)
    Q_PROPERTY(QString gradeOneGlyph READ gradeOneGlyph CONSTANT)

public:
    // What the body shows: the loading state, the failure with its retry, the empty state, the list.
    enum class State { Loading, Failed, Empty, List };
    Q_ENUM(State)

    explicit StudentListScreenModel(QObject* parent = nullptr);

    void componentComplete() override;
    // Shows the class; the page does this with its route's class.
    void open(const SchoolClassEntity& schoolClass);

    // The tiles of the list: the pupils, then one tile without actions for each pupil row that
    // cannot be read, so that no pupil is left out in silence.
    static QList<StudentTileRow> buildTileRows(const QList<StudentUIModel>& students,
                                               const QList<ChecklistEntity>& checklists,
                                               const QHash<QString, bool>& ticks, const QStringList& unreadable = {});
    // The avatar's letter: the first character of the first name, "?" without one.
    static QString avatarInitial(const QString& firstName);

    QString title() const { return classTitle(m_class); }
    QString classId() const { return m_class.id; }
    bool loading() const { return !m_students && m_loading; }
    QString errorText() const { return m_students ? QString() : m_errorText; }
    bool empty() const { return m_students && m_students->isEmpty() && m_unreadable.isEmpty(); }
    State state() const;
    StudentTileListModel* rowsModel() { return &m_rows; }
    const QList<StudentTileRow>& tileRows() const { return m_rows.rows(); }
    QString emptyTitle() const { return QStringLiteral("Noch keine Lernenden"); }
    QString emptyMessage() const;
    QString emptyGlyph() const;
    QString addLabel() const { return QStringLiteral("Lernende hinzufügen"); }
    QString addGlyph() const;
    QString checklistsLabel() const { return QStringLiteral("Checklisten verwalten"); }
    QString checklistsGlyph() const;
    QString seatingLabel() const { return QStringLiteral("Sitzplan"); }
    QString seatingGlyph() const;
    QString settingsLabel() const { return QStringLiteral("Einstellungen"); }
    QString settingsGlyph() const;
    QString exportLabel() const { return QStringLiteral("Exportieren"); }
    QString exportGlyph() const;
    QString deleteGlyph() const;
    QString backGlyph() const;
    QString checkGlyph() const;
    QString chevronGlyph() const;
    QString unreadableHint() const;
    bool canLeave() const;
    QString quickGradeLabel() const { return QStringLiteral("Schnellbewerten"); }
    QString quickGradeGlyph() const;
    QString gradeOneLabel() const { return QStringLiteral("Bewerten"); }
    QString gradeOneGlyph() const;
    // The wide layout (from a content width of 600) carries quick grading in the bar, the narrow
    // one as a floating button.
    Q_INVOKABLE static bool wideLayout(qreal width);

    const SchoolClassEntity& schoolClass() const { return m_class; }
    const QList<StudentUIModel>& students() const;

    Q_INVOKABLE void openAddStudents();
    Q_INVOKABLE void openChecklists();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openSeatingPlan();
    // Asks what to export, builds it under a progress overlay and offers it in the save panel;
    // the panel opens from the anchor (the button).
    Q_INVOKABLE void exportClass(QQuickItem* anchor);
    QCoro::Task<void> runExport(QPointer<QQuickItem> anchor);
    // Quick grading of every pupil in list order, or of one pupil (the swipe to the right).
    Q_INVOKABLE void openQuickGrading();
    Q_INVOKABLE void quickGradeStudent(const QString& studentId);
    // A tap on a tile: the pupil's detail page.
    Q_INVOKABLE void openStudentDetails(const QString& studentId);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void leave();
    // The grade matrix's name cell asks for the pupil's edit dialog.
    Q_INVOKABLE void editStudent(const QString& studentId);
    Q_INVOKABLE void toggleTick(const QString& studentId, const QString& checklistId);
    // Long press and secondary click: ask, then delete.
    Q_INVOKABLE void confirmDelete(const QString& studentId);
    // A row swiped to the left: ask, then delete; the row returns (swipeReturned) unless the
    // deletion took effect.
    Q_INVOKABLE void swipeDelete(const QString& studentId);
    QCoro::Task<bool> deleteBySwipe(QString studentId);

Q_SIGNALS:
    void titleChanged();
    void stateChanged();
    void swipeReturned(const QString& studentId);

private:
    std::optional<StudentUIModel> studentWithId(const QString& studentId) const;
    void quickGrade(const QList<StudentUIModel>& students);
    // After the pupils, checklists or ticks changed: the tiles, and the state when it moved.
    void refresh();

    SchoolClassEntity m_class;
    bool m_opened = false;
    std::optional<QList<StudentUIModel>> m_students;
    bool m_loading = true;
    QString m_errorText;
    QList<ChecklistEntity> m_checklists;
    QHash<QString, bool> m_ticks;
    QStringList m_unreadable;
    StudentTileListModel m_rows;
    State m_shownState = State::Loading;
};

}  // namespace sorvantik
