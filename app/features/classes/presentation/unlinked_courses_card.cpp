/*
 * Decides whether the card for WebUntis courses without a class appears, and words its count in
 * singular or plural.
 */
#include "app/features/classes/presentation/unlinked_courses_card.h"

namespace sorvantik {

UnlinkedCoursesCardLook unlinkedCoursesCardLook(bool fetchesOnDevice, bool currentYear, int count)
{
    // A negative count hides it too.
    if (!fetchesOnDevice || !currentYear || count <= 0) {
        return {};
    }
    const QString text = count == 1 ? QStringLiteral("1 WebUntis-Kurs ohne Klasse")
                                    : QString::number(count) + QStringLiteral(" WebUntis-Kurse ohne Klasse");
    return UnlinkedCoursesCardLook{true, text};
}

}  // namespace sorvantik
