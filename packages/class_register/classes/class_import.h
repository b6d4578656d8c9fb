#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

namespace sorvantik {

// One WebUntis course: a WebUntis class together with a subject.
struct ExternalClassRef
{
    int untisClassId = 0;
    int untisSubjectId = 0;

    QString toString() const;

    friend bool operator==(const ExternalClassRef&, const ExternalClassRef&) = default;
};

size_t qHash(const ExternalClassRef& ref, size_t seed = 0);

// A course offered for import. The names are only shown: entries are keyed by their WebUntis
// ids, so the same course under another name is the same entry.
struct ClassImportEntry
{
    ExternalClassRef ref;
    QString name;
    QString subject;

    friend bool operator==(const ClassImportEntry& a, const ClassImportEntry& b) { return a.ref == b.ref; }
};

size_t qHash(const ClassImportEntry& entry, size_t seed = 0);

// Link the course to a class that exists already.
struct MapToExisting
{
    QString classId;

    friend bool operator==(const MapToExisting&, const MapToExisting&) = default;
};

// Create a new class for the course.
struct CreateAsNew
{
    friend bool operator==(const CreateAsNew&, const CreateAsNew&) = default;
};

// Leave the course out of the import.
struct SkipImport
{
    friend bool operator==(const SkipImport&, const SkipImport&) = default;
};

using ClassImportTarget = std::variant<MapToExisting, CreateAsNew, SkipImport>;

// The teacher's choice per course, in the order the courses were chosen. Choosing again for an
// entry keeps its place and its first name and replaces only the target.
class ClassImportMap
{
public:
    using Item = std::pair<ClassImportEntry, ClassImportTarget>;

    void set(const ClassImportEntry& entry, ClassImportTarget target);
    const ClassImportTarget* find(const ClassImportEntry& entry) const;

    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    std::vector<Item>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Item>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<Item> m_items;
    QHash<ExternalClassRef, qsizetype> m_indexByRef;
};

// An existing class, the course it is to be linked to, and whether that link becomes the
// class's main link.
struct ClassImportLink
{
    QString localId;
    ExternalClassRef ref;
    bool isPrimary = false;

    friend bool operator==(const ClassImportLink&, const ClassImportLink&) = default;
};

}  // namespace sorvantik
