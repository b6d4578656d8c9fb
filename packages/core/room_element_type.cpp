/*
 * Derives the default size, wall mounting and id of a room element from its kind. The kinds are
 * compared as exact text; sizeOf accepts an unknown one, while seedIdToken, and seedId through it,
 * throws.
 */
#include "packages/core/room_element_type.h"

#include "packages/core/app_error.h"

#include <algorithm>

namespace sorvantik {

const QStringList& RoomElementType::all()
{
    static const QStringList kinds{desk(), board(), door(), window()};
    return kinds;
}

ElementSize RoomElementType::sizeOf(const QString& kind, bool vertical)
{
    ElementSize size{120, 70};
    if (kind == board()) {
        size = {240, 30};
    } else if (kind == door()) {
        size = {120, 28};
    } else if (kind == window()) {
        size = {160, 28};
    }
    // A door of 120 by 28 becomes 28 by 120 on a side wall.
    return vertical ? ElementSize{size.depth, size.width} : size;
}

bool RoomElementType::isWallMounted(const QString& kind)
{
    return kind == door() || kind == window();
}

int RoomElementType::wallDepth()
{
    // Uses the unswapped sizes, 28 for both kinds today. A further wall-mounted kind has to be
    // added here and in isWallMounted.
    return std::max(sizeOf(door()).depth, sizeOf(window()).depth);
}

QString RoomElementType::seedIdToken(const QString& kind)
{
    if (kind == desk()) {
        return QStringLiteral("pult");
    }
    if (kind == board()) {
        return QStringLiteral("tafel");
    }
    if (kind == door()) {
        return QStringLiteral("tuer");
    }
    if (kind == window()) {
        return QStringLiteral("fenster");
    }
    throw ArgumentError(QStringLiteral("kein Raumobjekt-Typ"), QStringLiteral("type"));
}

QString RoomElementType::seedId(const QString& classId, const QString& kind)
{
    // Class id "c1" and the board give "c1:tafel"; changing a token therefore changes the ids
    // built from it.
    return classId + u':' + seedIdToken(kind);
}

}  // namespace sorvantik
