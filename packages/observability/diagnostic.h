#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace sorvantik {

// A companion of an error or condition report: a context name and plain values (texts, numbers,
// booleans). Only the names and keys of knownDiagnosticKeys() survive scrubbing; writers use
// the factories below so the keys match.
struct Diagnostic
{
    QString name;
    QVariantMap values;

    static Diagnostic seal(const QString& table);
    static Diagnostic syncImport(const QString& table, const QString& kind);
    static Diagnostic syncPush(const QString& table);
    static Diagnostic syncWs(const QString& state, const QString& event, int attempt, int code);
    static Diagnostic untis(int code, const QString& kind);

    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// Context name -> the keys its writers use.
const QMap<QString, QStringList>& knownDiagnosticKeys();

}  // namespace sorvantik
