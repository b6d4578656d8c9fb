/*
 * Maps a room element's kind to its German label and its icon, and offers both to QML through an
 * object whose kind can be set. Label and icon are worked out on each read, so setKind() only has
 * to store the kind and signal.
 */
#include "app/features/students/presentation/seating/canvas/room_element_look.h"

#include "app/core/theme/material_icon.h"
#include "packages/core/room_element_type.h"

namespace sorvantik {

QString roomElementLabel(const QString& kind)
{
    if (kind == RoomElementType::board()) {
        return QStringLiteral("Tafel");
    }
    if (kind == RoomElementType::door()) {
        return QStringLiteral("Tür");
    }
    if (kind == RoomElementType::window()) {
        return QStringLiteral("Fenster");
    }
    // Also reached by an empty kind, which is what a RoomElementLook has before its first
    // setKind().
    return QStringLiteral("Lehrerpult");
}

QString roomElementIcon(const QString& kind)
{
    if (kind == RoomElementType::board()) {
        return iconText(materialIcon<"check_box_outline_blank">());
    }
    if (kind == RoomElementType::door()) {
        return iconText(materialIcon<"door_front">());
    }
    if (kind == RoomElementType::window()) {
        return iconText(materialIcon<"window">());
    }
    return iconText(materialIcon<"chair">());
}

void RoomElementLook::setKind(const QString& kind)
{
    if (kind == m_kind) {
        return;
    }
    // Stored before the signal, because bindings read label and icon again in response to it.
    m_kind = kind;
    Q_EMIT kindChanged();
}

}  // namespace sorvantik
