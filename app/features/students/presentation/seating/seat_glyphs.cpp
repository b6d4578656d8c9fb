/*
 * Turns icon names and the note badge into the strings that desks and seat cells draw. The icon
 * names are template arguments, fixed at compile time, and no state is kept between calls.
 */
#include "app/features/students/presentation/seating/seat_glyphs.h"

#include "app/core/theme/material_icon.h"
#include "packages/class_register/grades/grade_entity.h"

namespace sorvantik {

// Read from GradeEntity, so a change of the badge there reaches the tiles too.
QString SeatGlyphs::noteLetter() const
{
    return GradeEntity::noteBadge();
}

QString SeatGlyphs::late() const
{
    return iconText(materialIcon<"schedule">());
}

QString SeatGlyphs::homework() const
{
    return iconText(materialIcon<"menu_book">());
}

QString SeatGlyphs::material() const
{
    return iconText(materialIcon<"backpack">());
}

QString SeatGlyphs::remove() const
{
    return iconText(materialIcon<"cancel">());
}

}  // namespace sorvantik
