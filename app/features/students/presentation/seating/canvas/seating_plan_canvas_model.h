#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/presentation/seating/canvas/seat_drag_preview.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/seating_day_sources.h"
#include "app/features/students/presentation/seating/seating_inputs.h"
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The placed desks of the canvas, in the order of the class list (later desks over earlier ones):
// the resting position (floor units) and the three looks a desk can take.
class CanvasDeskRows : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { studentId = Qt::UserRole + 1, restX, restY, look, liftedLook, collidingLook };
    Q_ENUM(Role)

    struct Desk
    {
        QString studentId;
        QPointF position;
        SeatTileLook look;
        SeatTileLook liftedLook;
        SeatTileLook collidingLook;
    };

    explicit CanvasDeskRows(QObject* parent = nullptr);
    void setDesks(const QList<Desk>& desks);
};

// The room elements of the canvas in the plan's order. Doors and windows are wall-mounted: drawn
// over the room box in canvas units, straddling their wall; the others in floor units.
class CanvasElementRows : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        elementId = Qt::UserRole + 1,
        kind,
        vertical,
        drawnX,
        drawnY,
        drawnWidth,
        drawnHeight,
        wallMounted,
        dragged,
        selected
    };
    Q_ENUM(Role)

    struct Element
    {
        QString id;
        QString kind;
        bool vertical = false;
        QPointF drawnAt;
        QSizeF size;
        bool wallMounted = false;
        bool dragged = false;
        bool selected = false;
    };

    explicit CanvasElementRows(QObject* parent = nullptr);
    void setElements(const QList<Element>& elements);
};

// The room of one class drawn to scale: desks and elements, the drag preview, and every drag,
// drop and tap handed to the plan's controller.
class SeatingPlanCanvasModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    // The layer of desks and free-standing elements: pointer positions become floor units through it.
    Q_PROPERTY(QQuickItem* roomLayer READ roomLayer WRITE setRoomLayer NOTIFY roomLayerChanged)
    // Set by the viewer from the start to the end of a zoom or pan: desks drop their shadow.
    Q_PROPERTY(bool interacting READ interacting WRITE setInteracting NOTIFY interactingChanged)
    Q_PROPERTY(double roomWidth READ roomWidth NOTIFY roomChanged)
    Q_PROPERTY(double roomHeight READ roomHeight NOTIFY roomChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize NOTIFY roomChanged)
    Q_PROPERTY(double band READ band CONSTANT)
    Q_PROPERTY(bool editMode READ editMode NOTIFY editModeChanged)
    // Panning stops while a desk or an element is dragged.
    Q_PROPERTY(bool panEnabled READ panEnabled NOTIFY draggingChanged)
    Q_PROPERTY(QString draggedElementId READ draggedElementId NOTIFY draggingChanged)
    Q_PROPERTY(sorvantik::CanvasDeskRows* desks READ desks CONSTANT)
    Q_PROPERTY(sorvantik::CanvasElementRows* elements READ elements CONSTANT)
    Q_PROPERTY(sorvantik::SeatDragPreview* preview READ preview CONSTANT)

public:
    explicit SeatingPlanCanvasModel(QObject* parent = nullptr);

    // Where a desk lies after its drag ends: back at the start when the last move collided, else
    // at the live position; none leaves it be.
    static std::optional<QPointF> dropPosition(bool colliding, std::optional<QPointF> start,
                                               std::optional<QPointF> live);
    // The wall a door or window is drawn on: the nearest to its centre.
    static WallSide drawnWall(const SeatingRoom& room, QPointF position, QSizeF size);

    QString classId() const { return m_classId; }
    void setClassId(const QString& classId);
    QQuickItem* roomLayer() const { return m_roomLayer; }
    void setRoomLayer(QQuickItem* layer);
    bool interacting() const { return m_interacting; }
    void setInteracting(bool interacting);
    double roomWidth() const { return m_room.width(); }
    double roomHeight() const { return m_room.height(); }
    QSizeF canvasSize() const;
    static double band();
    bool editMode() const { return m_inputs.state && m_inputs.state->isEditMode; }
    bool panEnabled() const { return !m_dragStudent && !m_dragElement; }
    QString draggedElementId() const { return m_dragElement.value_or(QString()); }
    CanvasDeskRows* desks() { return &m_desks; }
    CanvasElementRows* elements() { return &m_elements; }
    SeatDragPreview* preview() { return &m_preview; }

    // A global pointer position in floor units; none while the room layer is not laid out.
    std::optional<QPointF> floorOf(QPointF global) const;

    Q_INVOKABLE void deskDragStarted(const QString& studentId, QPointF global);
    Q_INVOKABLE void deskDragMoved(QPointF global);
    Q_INVOKABLE void deskDragEnded();
    Q_INVOKABLE void deskTapped(const QString& studentId, QObject* context);
    Q_INVOKABLE void removeDesk(const QString& studentId);
    Q_INVOKABLE void elementDragStarted(const QString& elementId, QPointF global);
    Q_INVOKABLE void elementDragMoved(QPointF global);
    Q_INVOKABLE void elementDragEnded();
    Q_INVOKABLE void elementTapped(const QString& elementId);
    // A tap on the content that no desk and no element took.
    Q_INVOKABLE void floorTapped();
    // A pool tile dropped with its top-left corner at a global point.
    Q_INVOKABLE void dropStudent(const QString& studentId, QPointF globalCorner);

Q_SIGNALS:
    void classIdChanged();
    void roomLayerChanged();
    void interactingChanged();
    void roomChanged();
    void editModeChanged();
    void draggingChanged();

private:
    std::shared_ptr<SeatingPlanController> plan() const;
    void rebuild();
    void rebuildElements();
    // The corner an element is drawn at, in floor units.
    QPointF drawnCornerOf(const QString& elementId) const;

    QString m_classId;
    QPointer<QQuickItem> m_roomLayer;
    bool m_interacting = false;
    SeatingRoom m_room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    SeatingInputs m_inputs;
    SeatingDaySources m_sources;
    CanvasDeskRows m_desks;
    CanvasElementRows m_elements;
    SeatDragPreview m_preview;

    std::optional<QString> m_dragStudent;
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_grabOffset;
    bool m_colliding = false;
    std::optional<QString> m_dragElement;
    std::optional<QPointF> m_elementGrab;
};

}  // namespace sorvantik
