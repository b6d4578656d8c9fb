#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The first keyword of a statement at parenthesis depth 0, skipping the WITH of a common table
// expression; quoted parts are skipped.
struct StatementHead
{
    QString keyword;  // upper case
    int position = 0;
};

std::optional<StatementHead> statementHead(const QString& sql);

// The table an INSERT, REPLACE, UPDATE or DELETE writes; "custom" for anything else.
QString tableOfStatement(const QString& sql);

// A select that writes: its head is INSERT, UPDATE, DELETE or REPLACE (a statement with RETURNING).
bool writesThroughSelect(const QString& sql);

}  // namespace sorvantik
