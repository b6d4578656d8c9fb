#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/seating_day_sources.h"
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The tiles of the pool: each pupil without a desk, in the order of the class list.
class PoolTileRows : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { studentId = Qt::UserRole + 1, look, focusLabel, accessibleName };
    Q_ENUM(Role)

    struct Tile
    {
        QString studentId;
        SeatTileLook look;
        QString focusLabel;
        QString accessibleName;
    };

    explicit PoolTileRows(QObject* parent = nullptr);
    void setTiles(const QList<Tile>& tiles);
};

// The edit-mode band of the pupils without a desk: dragged onto the canvas, placed with a tap or
// Enter, or all placed at once. It stores nothing itself; a placed desk is stored with the plan.
class UnplacedStudentsPoolModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(sorvantik::PoolTileRows* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool hasStudents READ hasStudents NOTIFY hasStudentsChanged)
    Q_PROPERTY(QString placeAllLabel READ placeAllLabel CONSTANT)
    Q_PROPERTY(QString placeAllIcon READ placeAllIcon CONSTANT)

public:
    explicit UnplacedStudentsPoolModel(QObject* parent = nullptr);

    static inline const QString roomFullText =
        QStringLiteral("Kein freier Platz mehr – Raum vergrößern (Ansicht anpassen) oder Tische verschieben.");
    static constexpr double labelledPlaceAllFrom = 420;
    // The message when place-all found room for some pupils but not for all.
    static QString placedSomeText(int placed, int left);
    // The pupils of the list without a point in the plan, in list order.
    static QList<StudentUIModel> unplacedOf(const QList<StudentUIModel>& students, const SeatPositionMap& positions);

    QString classId() const { return m_classId; }
    void setClassId(const QString& classId);
    PoolTileRows* tiles() { return &m_tiles; }
    bool hasStudents() const { return !m_unplaced.isEmpty(); }
    QString placeAllLabel() const { return QStringLiteral("Alle platzieren"); }
    QString placeAllIcon() const;

    // A labelled button from a window width of 420, else an icon button with a tooltip.
    Q_INVOKABLE bool labelledPlaceAll(double windowWidth) const { return windowWidth >= labelledPlaceAllFrom; }
    Q_INVOKABLE void place(const QString& studentId);
    Q_INVOKABLE void placeAll();

Q_SIGNALS:
    void classIdChanged();
    void hasStudentsChanged();
    // A desk was placed there: the screen scrolls the canvas to it.
    void reveal(double x, double y);

private:
    void refresh();

    QString m_classId;
    PoolTileRows m_tiles;
    std::optional<SeatingPlanState> m_state;
    QList<StudentUIModel> m_students;
    QList<StudentUIModel> m_unplaced;
    SeatingDaySources m_sources;
};

}  // namespace sorvantik
