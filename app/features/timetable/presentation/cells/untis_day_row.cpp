/*
 * Composes the detail text of a chip from the entry's label and those optional parts that say
 * something new.
 */
#include "app/features/timetable/presentation/cells/untis_day_row.h"

#include <QStringList>

namespace sorvantik {

namespace {

// Guards against repetition: a missing or empty text adds nothing, nor does one equal to the name
// it is compared with, such as a room named exactly like the class.
bool addsTo(const std::optional<QString>& text, const QString& shown)
{
    return text && !text->isEmpty() && *text != shown;
}

}  // namespace

QString untisDayChipDetail(const UntisDayEntry& entry)
{
    QStringList parts{entry.label()};
    if (addsTo(entry.roomName, entry.displayClassName())) {
        parts.append(QStringLiteral("Raum ") + *entry.roomName);
    }
    const QString subject = entry.displaySubjectName();
    if (addsTo(entry.substText, subject)) {
        parts.append(*entry.substText);
    }
    if (addsTo(entry.infoText, subject)) {
        parts.append(*entry.infoText);
    }
    if (entry.isCancelled) {
        parts.append(QStringLiteral("Entfall"));
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace sorvantik
