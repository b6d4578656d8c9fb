/*
 * Turns typed digits into minutes and a stored number back into the whole minutes to show.
 */
#include "app/features/grades/presentation/dialogs/late_minutes.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

std::optional<double> LateMinutes::parse(const QString& text)
{
    if (text.isEmpty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    int minutes = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Three digits at most keep the int far from overflow: "045" runs through 0, 4 and 45.
        minutes = minutes * 10 + (c.unicode() - u'0');
    }
    return double(minutes);
}

int LateMinutes::shown(double stored)
{
    if (!std::isfinite(stored)) {
        return stored > 0 ? maximum : 0;
    }
    return int(std::lround(std::clamp(stored, 0.0, double(maximum))));
}

}  // namespace sorvantik
