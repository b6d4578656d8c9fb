/*
 * Checks a change to one optional field, which either keeps, clears or sets its value. Normalizing
 * compares the change with the stored value and turns it into keep when applying it would make no
 * difference.
 */
#include "packages/core/field_patch.h"
#include "packages/core/xy_pos.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(FieldPatchTest, NormalizedSkipsPatchesThatChangeNothing)
{
    using P = FieldPatch<int>;
    struct Case
    {
        P patch;
        std::optional<int> stored;
        P expected;
    };
    // Setting 3 over a stored 3 becomes keep, but over 4 or over nothing it stays a set. Clearing
    // becomes keep when nothing is stored.
    const std::vector<Case> cases = {
        {P::set(3), 3, P::keep()},
        {P::set(3), 4, P::set(3)},
        {P::set(3), std::nullopt, P::set(3)},
        {P::clear(), std::nullopt, P::keep()},
        {P::clear(), 4, P::clear()},
        {P::keep(), 4, P::keep()},
        {P::keep(), std::nullopt, P::keep()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.patch.normalized(c.stored), c.expected) << c.patch.toString().toStdString();
    }
}

TEST(FieldPatchTest, EqualityAndTextForm)
{
    // A default patch must be keep, so a field nobody mentions is left alone.
    EXPECT_EQ(FieldPatch<int>(), FieldPatch<int>::keep());
    EXPECT_EQ(FieldPatch<int>(SetField<int>{5}), FieldPatch<int>::set(5));
    EXPECT_NE(FieldPatch<int>::set(5), FieldPatch<int>::set(6));
    EXPECT_NE(FieldPatch<int>::clear(), FieldPatch<int>::keep());
    EXPECT_EQ(FieldPatch<int>::keep().toString(), QStringLiteral("FieldPatch.keep()"));
    EXPECT_EQ(FieldPatch<int>::clear().toString(), QStringLiteral("FieldPatch.clear()"));
    EXPECT_EQ(FieldPatch<int>::set(5).toString(), QStringLiteral("FieldPatch.set(5)"));
    EXPECT_EQ(FieldPatch<QString>::set(QStringLiteral("Raum 3")).toString(), QStringLiteral("FieldPatch.set(Raum 3)"));
    // The text embeds the value's own text form.
    EXPECT_EQ(FieldPatch<XyPos>::set(XyPos(1, 2)).toString(), QStringLiteral("FieldPatch.set(XyPos(1.0, 2.0))"));
}

}  // namespace
}  // namespace sorvantik
