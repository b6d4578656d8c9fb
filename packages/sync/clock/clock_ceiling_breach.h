#pragma once

#include "packages/observability/named_report.h"

#include <exception>

namespace sorvantik {

// An answer carried a clock beyond the ceiling of the device's clock; reported once per engine.
class ClockCeilingBreach final : public std::exception, public NamedReport
{
public:
    QString reportName() const override { return QStringLiteral("ClockCeilingBreach"); }
    const char* what() const noexcept override { return "ClockCeilingBreach"; }
};

}  // namespace sorvantik
