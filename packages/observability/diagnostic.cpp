/*
 * Builds the diagnostics that accompany reports and lists the context names and keys they may use.
 * The factories and the table spell these strings separately, so a new or renamed key must be
 * entered in both, or it will not survive scrubbing.
 */
#include "packages/observability/diagnostic.h"

namespace sorvantik {

Diagnostic Diagnostic::seal(const QString& table)
{
    return {QStringLiteral("seal"), {{QStringLiteral("table"), table}}};
}

Diagnostic Diagnostic::syncImport(const QString& table, const QString& kind)
{
    return {QStringLiteral("sync_import"), {{QStringLiteral("table"), table}, {QStringLiteral("kind"), kind}}};
}

Diagnostic Diagnostic::syncPush(const QString& table)
{
    return {QStringLiteral("sync_push"), {{QStringLiteral("table"), table}}};
}

// The numbers are stored as int, not as text: attempt 2 and code 5 become the values 2 and 5
// beside the two strings.
Diagnostic Diagnostic::syncWs(const QString& state, const QString& event, int attempt, int code)
{
    return {QStringLiteral("sync_ws"),
            {{QStringLiteral("state"), state},
             {QStringLiteral("event"), event},
             {QStringLiteral("attempt"), attempt},
             {QStringLiteral("code"), code}}};
}

Diagnostic Diagnostic::untis(int code, const QString& kind)
{
    return {QStringLiteral("untis"), {{QStringLiteral("code"), code}, {QStringLiteral("kind"), kind}}};
}

// The map is built on the first call and shared afterwards, so the returned reference stays valid
// between calls.
const QMap<QString, QStringList>& knownDiagnosticKeys()
{
    static const QMap<QString, QStringList> keys{
        {QStringLiteral("seal"), {QStringLiteral("table")}},
        {QStringLiteral("sync_import"), {QStringLiteral("table"), QStringLiteral("kind")}},
        {QStringLiteral("sync_push"), {QStringLiteral("table")}},
        {QStringLiteral("sync_ws"),
         {QStringLiteral("state"), QStringLiteral("event"), QStringLiteral("attempt"), QStringLiteral("code")}},
        {QStringLiteral("untis"), {QStringLiteral("code"), QStringLiteral("kind")}},
    };
    return keys;
}

}  // namespace sorvantik
