/*
 * Connects the furniture bar to the seating plan controller of one class. Setting the class id
 * starts a watch that copies the selected element's id and kind into this model, and labels,
 * tooltips and the rotate rule are derived from that copy. add(), rotate() and remove() fetch the
 * controller's notifier and start a write there; they don't touch the selection here, which
 * changes only through the watch.
 */
#include "app/features/students/presentation/seating/canvas/furniture_palette_model.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/features/students/presentation/seating/canvas/room_element_look.h"
#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "packages/core/room_element_type.h"
#include "packages/observability/fire_in_session.h"

#include <QVariantMap>

namespace sorvantik {

FurniturePaletteModel::FurniturePaletteModel(QObject* parent)
    : ViewModel(parent)
{
}

void FurniturePaletteModel::setClassId(const QString& classId)
{
    // The id can be set once: after "a", a later "b" is ignored, so there is never a second watch
    // on another class.
    if (classId == m_classId || !m_classId.isEmpty()) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    watch(seatingPlanControllerProvider(m_classId), [this](const SeatingPlanState& state) {
        std::optional<QString> id = state.selectedElementId;
        const ElementShape* shape = id ? state.elementShapes.find(*id) : nullptr;
        // A selected id without a shape in the same state counts as no selection, so the bar
        // offers nothing for an element that is gone.
        if (shape == nullptr) {
            id.reset();
        }
        const QString kind = shape ? shape->type : QString();
        // The plan state also changes for other reasons; the signal is sent only when the id or
        // kind differs.
        if (id == m_selectedId && kind == m_selectedKind) {
            return;
        }
        m_selectedId = id;
        m_selectedKind = kind;
        Q_EMIT selectionChanged();
    });
}

QVariantList FurniturePaletteModel::addChips() const
{
    QVariantList chips;
    for (const QString& kind : RoomElementType::all()) {
        chips.append(QVariantMap{{QStringLiteral("kind"), kind},
                                 {QStringLiteral("label"), roomElementLabel(kind)},
                                 {QStringLiteral("icon"), roomElementIcon(kind)},
                                 {QStringLiteral("tooltip"), roomElementLabel(kind) + QStringLiteral(" hinzufügen")}});
    }
    return chips;
}

QString FurniturePaletteModel::selectedLabel() const
{
    return m_selectedId ? roomElementLabel(m_selectedKind) : QString();
}

bool FurniturePaletteModel::canRotate() const
{
    // Elements mounted on a wall can't be turned.
    return m_selectedId && !RoomElementType::isWallMounted(m_selectedKind);
}

QString FurniturePaletteModel::rotateIcon() const
{
    return iconText(materialIcon<"rotate_right">());
}

QString FurniturePaletteModel::removeIcon() const
{
    return iconText(materialIcon<"delete">());
}

void FurniturePaletteModel::add(const QString& kind)
{
    Container* current = container();
    // Without a container or a class there is no controller to write to, so the call does nothing.
    if (current == nullptr || m_classId.isEmpty()) {
        return;
    }
    const auto plan = current->notifier(seatingPlanControllerProvider(m_classId));
    detach(bindOutcome(this, plan->addElement(kind), addFailed), LogArea::seating, QStringLiteral("Objekt hinzufügen"));
}

void FurniturePaletteModel::rotate()
{
    Container* current = container();
    // canRotate() also covers the missing selection, which makes the dereference of m_selectedId
    // below valid. The check is repeated here because QML can call rotate() directly.
    if (current == nullptr || !canRotate()) {
        return;
    }
    const auto plan = current->notifier(seatingPlanControllerProvider(m_classId));
    detach(bindOutcome(this, plan->rotateElement(*m_selectedId), rotateFailed), LogArea::seating,
           QStringLiteral("Objekt drehen"));
}

void FurniturePaletteModel::remove()
{
    Container* current = container();
    // Unlike rotate(), this asks only for a selection, so wall-mounted elements can be removed
    // too.
    if (current == nullptr || !m_selectedId) {
        return;
    }
    const auto plan = current->notifier(seatingPlanControllerProvider(m_classId));
    detach(bindOutcome(this, plan->deleteElement(*m_selectedId), removeFailed), LogArea::seating,
           QStringLiteral("Objekt entfernen"));
}

}  // namespace sorvantik
