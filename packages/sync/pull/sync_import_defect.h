#pragma once

#include "packages/observability/named_report.h"

#include <QString>

#include <exception>

namespace sorvantik {

// Reported once per build and (table, kind) when rows of that table could not be stored; it names
// the table and the stored kind text, never a value.
class SyncImportDefect final : public std::exception, public NamedReport
{
public:
    SyncImportDefect(QString table, QString kind)
        : m_table(std::move(table))
        , m_kind(std::move(kind))
    {
    }

    const QString& table() const noexcept { return m_table; }
    const QString& kind() const noexcept { return m_kind; }
    QString reportName() const override { return QStringLiteral("SyncImportDefect"); }
    const char* what() const noexcept override { return "SyncImportDefect"; }

private:
    QString m_table;
    QString m_kind;
};

}  // namespace sorvantik
