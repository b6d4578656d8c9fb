#pragma once

#include "app/features/students/seating_plan/seat_placement.h"
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/room_elements/room_element_commands.h"
#include "packages/class_register/room_elements/room_element_entity.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/injection/notifier.h"
#include "packages/settings/settings_commands.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

struct ViewPrefsQueue;

// The seating plan of one class while it is open: what the plan shows and what the teacher has
// changed but not stored yet. Seats go through the pupil commands, room elements through the
// room-element commands, the room size through the class commands and the view preferences
// through the settings commands.
class SeatingPlanController final : public Notifier<SeatingPlanState>,
                                    public std::enable_shared_from_this<SeatingPlanController>
{
public:
    explicit SeatingPlanController(QString classId);

    SeatingPlanState build(Ref& ref) override;

    const QString& classId() const { return m_classId; }
    const QSet<QString>& dirtySeatIds() const { return m_dirtySeatIds; }
    const QSet<QString>& dirtyElementIds() const { return m_dirtyElementIds; }

    // Merges the stored seats into the shown ones; a dragged or unsaved desk keeps its place.
    void initPositions(const QList<StudentUIModel>& students);
    // Merges the stored elements into the shown ones; a dragged or unsaved element keeps its place.
    void initElements(const QList<RoomElementEntity>& elements);
    // Applies changed view preferences and room from the settings rows.
    void initPrefs(const QList<AppSettingEntity>& rows);
    // Settles the first date: the given one, else the class's most recent lesson day (today when
    // that cannot be read).
    QCoro::Task<void> initDate(std::optional<CalendarDay> date);

    SeatingPlanState setDate(CalendarDay date);
    void setFocusMode(SeatingFocusMode mode, std::optional<QString> column = std::nullopt);
    void setMetric(SeatMetric metric);
    void setNameFormat(NameFormat nameFormat);
    // One of the six preset codes.
    QCoro::Task<WriteOutcome<>> setRoomSize(QString code);
    // Leaving the edit mode stores every unsaved seat and element.
    QCoro::Task<WriteOutcome<>> toggleEditMode();
    void selectElement(std::optional<QString> id);

    // Desks.
    SeatSnap computeSnap(const QString& id, double x, double y) const;
    bool snapAndUpdatePosition(const QString& id, double x, double y);
    void commitPosition(const QString& id, XyPos point);
    void removeFromPlan(const QString& id);
    SeatPlacement placeAtNextFreeSlot(const QString& id);
    PlaceAllResult placeAll(const QStringList& ids);
    QCoro::Task<WriteOutcome<>> resetPlan(QStringList ids);
    QCoro::Task<WriteOutcome<>> saveAllPositions();
    QCoro::Task<WriteOutcome<>> saveElementPositions();

    // Room elements.
    QCoro::Task<WriteOutcome<>> addElement(QString kind);
    QCoro::Task<WriteOutcome<>> deleteElement(QString id);
    QCoro::Task<WriteOutcome<>> rotateElement(QString id);
    void snapAndUpdateElement(const QString& id, double x, double y);

    // Set by the canvas while a desk or an element is dragged; lists arriving meanwhile leave it be.
    std::optional<QString> draggingStudentId;
    std::optional<QString> draggingElementId;

private:
    struct Writers
    {
        std::shared_ptr<StudentCommands> students;
        std::shared_ptr<RoomElementCommands> elements;
        std::shared_ptr<ClassCommands> classes;
        std::shared_ptr<SettingsCommands> settings;
    };

    void publish(SeatingPlanState state) { setState(std::move(state)); }
    // The room of the class as stored (its current value), "M" without one.
    SeatingRoom storedRoom() const;
    // Loaded values of the class's watched lists; none while not loaded or after disposal.
    std::optional<QList<StudentUIModel>> loadedStudents() const;
    std::optional<QList<RoomElementEntity>> loadedElements() const;
    void applyRoom(const SeatingRoom& room);
    void onVisibleChecklists(const QStringList& checklistIds);
    SeatPositions pendingSeatPatches(const QSet<QString>& ids) const;
    RoomElementLayoutMap pendingLayout(const QSet<QString>& ids) const;
    // Hands what is still unsaved to the commands when the controller goes.
    void storePending();
    void storeViewPrefs();

    QString m_classId;
    Writers m_writers;
    QSet<QString> m_dirtySeatIds;
    QSet<QString> m_dirtyElementIds;
    // Shared with the write in flight, which may outlive the controller.
    std::shared_ptr<ViewPrefsQueue> m_viewPrefs;
};

}  // namespace sorvantik
