#pragma once

#include "packages/core/grading/grading_system.h"

#include <QStringList>

namespace sorvantik {

// A scale of symbols, best first; a symbol's value is its position counted from 1.
class SymbolGradingSystem final : public GradingSystem
{
public:
    // Throws ArgumentError for an empty symbol list.
    SymbolGradingSystem(GradingSystemInfo info, QStringList symbols);

    const QStringList& symbols() const noexcept { return m_symbols; }

    const QList<GradeOption>& options() const override { return m_options; }
    // Value 1 is the best, so lower is always better.
    bool higherIsBetter() const override { return false; }
    Decimal displayMin() const override;
    Decimal displayMax() const override;
    Decimal spiegel(const Decimal& value) const override;
    // The symbol at round(value - 1), halves away from zero, clamped to the first and last.
    QString formatValue(DecimalSeparator separator, const Decimal& value, int decimals = 1) const override;

private:
    QStringList m_symbols;
    QList<GradeOption> m_options;
};

}  // namespace sorvantik
