/*
 * Converts between start years and the text "NN/NN". Writing keeps just the last two digits while
 * reading adds 2000, so the way back is exact only for 2000 to 2099: 1999 is written "99/00" and
 * read as 2099.
 */
#include "packages/core/school_year/school_year_label.h"

#include <QStringList>

namespace sorvantik {

namespace {

// The last two digits, never negative (2099 -> "99", 2100 -> "00", -1 -> "99").
QString twoDigit(int year)
{
    // The remainder of a negative number is negative in C++, hence the added 100: -1 gives -1,
    // then 99; 2024 gives 24, then 124, then 24 again.
    return QStringLiteral("%1").arg((year % 100 + 100) % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int> parseSignedInteger(const QString& part)
{
    const QString text = part.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Nine digits keep 2000 + the number inside an int.
    const qsizetype digits = text.size() - i;
    // A lone sign or blank text leaves no digits and is refused here.
    if (digits < 1 || digits > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<SchoolYearLabel> SchoolYearLabel::tryParse(const QString& text)
{
    const QStringList parts = text.split(u'/');
    // "24" gives one part and "24/25/26" three; both are refused.
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::optional<int> first = parseSignedInteger(parts[0]);
    const std::optional<int> second = parseSignedInteger(parts[1]);
    if (!first || !second) {
        return std::nullopt;
    }
    return SchoolYearLabel{2000 + *first, 2000 + *second};
}

QString SchoolYearLabel::labelFromStartYear(int startYear)
{
    return twoDigit(startYear) + u'/' + twoDigit(startYear + 1);
}

QString SchoolYearLabel::label() const
{
    return twoDigit(startYear) + u'/' + twoDigit(endYear);
}

}  // namespace sorvantik
