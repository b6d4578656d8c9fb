/*
 * Makes cells with variant row and column keys usable in hash containers and carries them between
 * C++ and QML. On the way back a JS value is first turned into a plain variant; whatever is then
 * no map, or lacks either key, yields no cell.
 */
#include "app/core/presentation/keyboard/grid_geometry_object.h"

#include <QHashFunctions>
#include <QJSValue>

namespace sorvantik {

namespace {

size_t hashKey(const QVariant& key, size_t seed)
{
    bool integral = false;
    const qlonglong number = key.toLongLong(&integral);
    // Integers of equal value must hash alike whatever their type: int 3 and qlonglong 3 both hash
    // as 3. The text "3" converts to a number too, but is hashed as text.
    if (integral && key.typeId() != QMetaType::QString) {
        return ::qHash(number, seed);
    }
    return ::qHash(key.toString(), seed);
}

}  // namespace

size_t qHash(const GridCellKey& cell, size_t seed)
{
    // The row's hash seeds the column's, so the order of the two keys counts.
    return hashKey(cell.col, hashKey(cell.row, seed));
}

QVariant gridCellToVariant(const std::optional<GridCellKey>& cell)
{
    if (!cell) {
        return QVariant::fromValue(nullptr);
    }
    return QVariantMap{{QStringLiteral("row"), cell->row}, {QStringLiteral("col"), cell->col}};
}

std::optional<GridCellKey> gridCellFromVariant(const QVariant& value)
{
    const QVariant plain = value.canConvert<QJSValue>() && value.typeId() == qMetaTypeId<QJSValue>()
                               ? value.value<QJSValue>().toVariant()
                               : value;
    if (plain.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = plain.toMap();
    if (!map.contains(QStringLiteral("row")) || !map.contains(QStringLiteral("col"))) {
        return std::nullopt;
    }
    return GridCellKey{map.value(QStringLiteral("row")), map.value(QStringLiteral("col"))};
}

}  // namespace sorvantik
