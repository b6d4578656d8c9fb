/*
 * Keeps import choices in the order they were made while finding them by course id. The vector
 * owns the items and the hash maps each course to its position there, so the two must change
 * together.
 */
#include "packages/class_register/classes/class_import.h"

#include <QHashFunctions>

namespace sorvantik {

QString ExternalClassRef::toString() const
{
    return QStringLiteral("ExternalClassRef(%1, %2)").arg(untisClassId).arg(untisSubjectId);
}

size_t qHash(const ExternalClassRef& ref, size_t seed)
{
    return qHashMulti(seed, ref.untisClassId, ref.untisSubjectId);
}

size_t qHash(const ClassImportEntry& entry, size_t seed)
{
    // Hashes the ids alone because equality ignores the names; equal entries must have equal
    // hashes.
    return qHash(entry.ref, seed);
}

void ClassImportMap::set(const ClassImportEntry& entry, ClassImportTarget target)
{
    const auto found = m_indexByRef.constFind(entry.ref);
    if (found != m_indexByRef.constEnd()) {
        m_items[size_t(*found)].second = std::move(target);
        return;
    }
    // size() is read before the item is appended, so it is the new item's index: 0 for the first.
    m_indexByRef.insert(entry.ref, size());
    m_items.emplace_back(entry, std::move(target));
}

const ClassImportTarget* ClassImportMap::find(const ClassImportEntry& entry) const
{
    const auto found = m_indexByRef.constFind(entry.ref);
    // The pointer leads into the vector; a later set() that appends may invalidate it.
    return found == m_indexByRef.constEnd() ? nullptr : &m_items[size_t(*found)].second;
}

}  // namespace sorvantik
