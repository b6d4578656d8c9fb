/*
 * Makes the texts an export is named by: a time stamp, a class name fit for a file name and a
 * sheet name; the functions share no state.
 */
#include "app/features/export/export_names.h"

namespace sorvantik {

namespace {

constexpr qsizetype kSheetNameLimit = 31;

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

}  // namespace

QString exportFileStamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd_HHmm"));
}

QString exportSafeName(const QString& className)
{
    QString safe = className;
    // Goes by UTF-16 unit, so a character stored as a surrogate pair becomes two underscores.
    for (QChar& c : safe) {
        if (!isAsciiLetterOrDigit(c)) {
            c = u'_';
        }
    }
    return safe;
}

QString exportSheetName(const QString& className)
{
    QString name = className;
    for (QChar& c : name) {
        if (QStringView(u"\\/*?:[]").contains(c)) {
            c = u'_';
        }
    }
    if (name.size() > kSheetNameLimit) {
        // A surrogate pair stays whole: the cut moves before it.
        const bool splitsPair = name.at(kSheetNameLimit - 1).isHighSurrogate();
        name.truncate(splitsPair ? kSheetNameLimit - 1 : kSheetNameLimit);
    }
    // The format refuses an apostrophe at either end, and an empty name.
    if (name.startsWith(u'\'')) {
        name[0] = u'_';
    }
    // Checked after the cut, which can bring an inner apostrophe to the end.
    if (name.endsWith(u'\'')) {
        name[name.size() - 1] = u'_';
    }
    if (name.isEmpty()) {
        return QStringLiteral("Klasse");
    }
    return name;
}

}  // namespace sorvantik
