/*
 * Turns a diagnostic of the connection machine into a German log text and picks how loudly it is
 * logged from its event. The event's name goes into the text, the condition and the condition's
 * context alike, so the three can be matched.
 */
#include "packages/sync/connectivity/sync_diagnostic_event.h"

#include "packages/observability/app_logger.h"

namespace sorvantik {

QString syncDiagnosticEventName(SyncDiagnosticEvent event)
{
    switch (event) {
    case SyncDiagnosticEvent::outageBegan:
        return QStringLiteral("outageBegan");
    case SyncDiagnosticEvent::outageEnded:
        return QStringLiteral("outageEnded");
    case SyncDiagnosticEvent::sessionRejected:
        return QStringLiteral("sessionRejected");
    case SyncDiagnosticEvent::frameUnreadable:
        return QStringLiteral("frameUnreadable");
    case SyncDiagnosticEvent::outagePersisted:
        return QStringLiteral("outagePersisted");
    case SyncDiagnosticEvent::replyDeadlineMissed:
        return QStringLiteral("replyDeadlineMissed");
    }
    // The switch has no default, so a compiler can point out an enumerator without a name; only a
    // value outside the enum gets here.
    return QString();
}

QString syncDiagnosticMessage(const SyncDiagnostic& diagnostic)
{
    // Opens a bracket that the return closes, with the optional parts in between: attempt 0 with
    // reason notJson and no close code gives "Sync-Verbindung: frameUnreadable (Versuch 0,
    // notJson)".
    QString message = QStringLiteral("Sync-Verbindung: ") + syncDiagnosticEventName(diagnostic.event)
                      + QStringLiteral(" (Versuch ") + QString::number(diagnostic.attempt);
    if (diagnostic.closeCode) {
        message += QStringLiteral(", code=") + QString::number(*diagnostic.closeCode);
    }
    if (diagnostic.reason) {
        message += QStringLiteral(", ") + unreadableReasonName(*diagnostic.reason);
    }
    return message + u')';
}

void recordSyncDiagnostics(const SyncDiagnostic& diagnostic, const QString& stateName)
{
    const QString message = syncDiagnosticMessage(diagnostic);
    switch (diagnostic.event) {
    case SyncDiagnosticEvent::outageEnded:
        AppLogger::debug(message, LogArea::sync);
        return;
    case SyncDiagnosticEvent::frameUnreadable:
        AppLogger::warn(message, LogArea::sync);
        return;
    default:
        break;
    }
    const QString name = syncDiagnosticEventName(diagnostic.event);
    // The 0 only fills the parameter when there is no close code; it is removed again below, so it
    // can't be read as a real code.
    Diagnostic context = Diagnostic::syncWs(stateName, name, diagnostic.attempt, diagnostic.closeCode.value_or(0));
    // "code" only when the channel ended with one.
    if (!diagnostic.closeCode) {
        context.values.remove(QStringLiteral("code"));
    }
    AppLogger::condition(Condition(QStringLiteral("SyncConnection"), name), message, LogArea::sync, context);
}

}  // namespace sorvantik
