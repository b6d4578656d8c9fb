/*
 * Converts a grading period to its wire text and back, and to a readable name, with one table
 * behind all three.
 */
#include "packages/core/grading/grade_scope.h"

#include "packages/core/text/wire_enum.h"

namespace sorvantik {

namespace {

// Wire text comes second, the name for toString third; they differ for the semesters, so the
// columns must not be swapped.
constexpr std::array<WireEntry<GradeScope>, 3> kGradeScopeTable{{
    {GradeScope::semester1, u"semester_1", u"semester1"},
    {GradeScope::semester2, u"semester_2", u"semester2"},
    {GradeScope::year, u"year", u"year"},
}};

}  // namespace

QString toWire(GradeScope scope)
{
    return QString::fromUtf16(enumEntry(kGradeScopeTable, scope).wire);
}

template<>
std::optional<GradeScope> tryFromWire<GradeScope>(const QString& text)
{
    return enumFromWire(kGradeScopeTable, text);
}

QString toString(GradeScope scope)
{
    return enumText(kGradeScopeTable, u"GradeScope", scope);
}

}  // namespace sorvantik
