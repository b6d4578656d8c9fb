#include "packages/core/text/german_order.h"

#include <QCollator>
#include <QLocale>

namespace sorvantik {

namespace {

QCollator makeCollator()
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

int germanCompare(QStringView a, QStringView b)
{
    // A collator may be used by one thread at a time; exports sort on workers.
    thread_local const QCollator collator = makeCollator();
    const int collated = collator.compare(a, b);
    if (collated != 0) {
        return collated;
    }
    return a.compare(b, Qt::CaseSensitive);
}

}  // namespace sorvantik
