#pragma once

#include "packages/observability/named_report.h"

#include <exception>

namespace sorvantik {

// A full pull whose server names no epoch; reported once per engine.
class SyncEpochUnknown final : public std::exception, public NamedReport
{
public:
    QString reportName() const override { return QStringLiteral("SyncEpochUnknown"); }
    QString toString() const
    {
        return QStringLiteral(
            "SyncEpochUnknown: Der Server nennt in seinen Antworten keine Epoche (vor Vertrag Revision 14).");
    }
    const char* what() const noexcept override { return "SyncEpochUnknown"; }
};

}  // namespace sorvantik
