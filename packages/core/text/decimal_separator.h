#pragma once

#include "packages/core/grading/decimal.h"

#include <QChar>
#include <QString>

namespace sorvantik {

// How numbers are written for the teacher: "." in Switzerland, "," everywhere else.
class DecimalSeparator
{
public:
    enum Value : quint8 { point = 0, comma = 1 };

    constexpr DecimalSeparator(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    constexpr int index() const noexcept { return int(m_value); }
    QChar character() const noexcept;

    // Exactly `decimals` decimals, rounded halves away from zero, with this separator
    // (2.5 with 2 decimals and comma gives "2,50").
    QString render(int decimals, const Decimal& value) const;
    // Two decimals, trailing zeros and a bare separator removed ("2,5", "3", "2,25").
    QString renderTrimmed(const Decimal& value) const;

private:
    QString applied(QString text) const;

    Value m_value;
};

}  // namespace sorvantik
