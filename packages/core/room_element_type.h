#pragma once

#include <QString>
#include <QStringList>

namespace sorvantik {

// Default size of a room element in canvas units: width along the wall, depth into the room.
struct ElementSize
{
    int width;
    int depth;
    friend bool operator==(const ElementSize&, const ElementSize&) = default;
};

// Room element kinds are plain texts: "desk", "board", "door", "window".
class RoomElementType
{
public:
    static QString desk() { return QStringLiteral("desk"); }
    static QString board() { return QStringLiteral("board"); }
    static QString door() { return QStringLiteral("door"); }
    static QString window() { return QStringLiteral("window"); }
    // In this order: desk, board, door, window.
    static const QStringList& all();

    // Any unknown kind has the desk's size; vertical (a side wall) swaps width and depth.
    static ElementSize sizeOf(const QString& kind, bool vertical = false);
    static bool isWallMounted(const QString& kind);
    // The largest depth of the wall-mounted kinds.
    static int wallDepth();
    // "pult", "tafel", "tuer", "fenster"; another kind throws ArgumentError
    // "kein Raumobjekt-Typ" for the argument "type".
    static QString seedIdToken(const QString& kind);
    // The fixed id of a default room element of a class: class id, ":" and the id token.
    static QString seedId(const QString& classId, const QString& kind);
};

}  // namespace sorvantik
