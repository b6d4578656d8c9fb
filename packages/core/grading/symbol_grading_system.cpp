/*
 * Presents a list of symbols as a grading scale. The constructor numbers the symbols from 1 once,
 * and the display bounds, the mirroring and the text lookup all work from the symbol count, so
 * they depend on the list not being empty.
 */
#include "packages/core/grading/symbol_grading_system.h"

#include "packages/core/app_error.h"

#include <algorithm>

namespace sorvantik {

SymbolGradingSystem::SymbolGradingSystem(GradingSystemInfo info, QStringList symbols)
    : GradingSystem(std::move(info))
    , m_symbols(std::move(symbols))
{
    if (m_symbols.isEmpty()) {
        throw ArgumentError(QStringLiteral("Eine Symbol-Skala braucht mindestens ein Symbol"));
    }
    for (qsizetype i = 0; i < m_symbols.size(); ++i) {
        m_options.append(GradeOption{m_symbols[i], Decimal(i + 1)});
    }
}

Decimal SymbolGradingSystem::displayMin() const
{
    return spiegel(Decimal(m_symbols.size()));
}

Decimal SymbolGradingSystem::displayMax() const
{
    return spiegel(Decimal(1));
}

Decimal SymbolGradingSystem::spiegel(const Decimal& value) const
{
    // Mirrors the scale: with 5 symbols, 1 becomes 5 and 2 becomes 4, so displayMin is 1 and
    // displayMax is 5.
    return Decimal(m_symbols.size() + 1) - value;
}

QString SymbolGradingSystem::formatValue(DecimalSeparator, const Decimal& value, int) const
{
    const long long last = m_symbols.size() - 1;
    // With 3 symbols, value 0 gives index -1, clamped to 0, and value 9 gives 8, clamped to 2.
    const long long index = std::clamp((value - Decimal(1)).roundToInteger(), 0LL, last);
    return m_symbols[qsizetype(index)];
}

}  // namespace sorvantik
