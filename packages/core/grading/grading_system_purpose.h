#pragma once

#include "packages/core/grading/grading_system.h"

#include <QList>
#include <QString>

namespace sorvantik {

// Which of a class's two scales a selector chooses.
class GradingSystemPurpose
{
public:
    enum Value : quint8 { exam = 0, participation = 1 };

    constexpr GradingSystemPurpose(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    constexpr int index() const noexcept { return int(m_value); }
    // The selector's label.
    QString label() const;
    // The menu for the country, keeping the class's current scale selectable.
    QList<GradingSystemPtr> options(const QString& country, const QString& currentId) const;

private:
    Value m_value;
};

}  // namespace sorvantik
