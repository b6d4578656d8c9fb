#include "packages/core/text/decimal_separator.h"

namespace sorvantik {

QChar DecimalSeparator::character() const noexcept
{
    return m_value == point ? u'.' : u',';
}

QString DecimalSeparator::render(int decimals, const Decimal& value) const
{
    return applied(value.toFixed(decimals));
}

QString DecimalSeparator::renderTrimmed(const Decimal& value) const
{
    // Rounded to two decimals the value is exact, so its shortest text drops trailing zeros.
    return applied(value.rounded(2).toString());
}

QString DecimalSeparator::applied(QString text) const
{
    if (m_value != point) {
        if (const qsizetype at = text.indexOf(u'.'); at >= 0) {
            text[at] = character();
        }
    }
    return text;
}

}  // namespace sorvantik
