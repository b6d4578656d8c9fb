#pragma once

#include "packages/observability/named_report.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace sorvantik {

// Records the server refused during a restore replay went back into the outbox as fresh writes,
// with the server's reason codes; reported once per restored watermark.
class RestoreReplayRequeued final : public std::exception, public NamedReport
{
public:
    RestoreReplayRequeued(QSet<QString> reasons, int64_t count)
        : m_reasons(std::move(reasons))
        , m_count(count)
    {
    }

    const QSet<QString>& reasons() const noexcept { return m_reasons; }
    int64_t count() const noexcept { return m_count; }
    QString reportName() const override { return QStringLiteral("RestoreReplayRequeued"); }
    // "RestoreReplayRequeued(reasons: a, b, count: 3)", reasons sorted.
    QString toString() const
    {
        QStringList sorted(m_reasons.cbegin(), m_reasons.cend());
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("RestoreReplayRequeued(reasons: ") + sorted.join(QStringLiteral(", "))
               + QStringLiteral(", count: ") + QString::number(m_count) + QLatin1Char(')');
    }
    const char* what() const noexcept override { return "RestoreReplayRequeued"; }

private:
    QSet<QString> m_reasons;
    int64_t m_count = 0;
};

}  // namespace sorvantik
