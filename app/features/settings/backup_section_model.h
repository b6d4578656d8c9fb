#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/services/backup/backup_result.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The sticky restore message for a result, or none where the section shows nothing of its own
// (done, cancelled, alreadyRunning, localDataCleared; unsyncedChanges and unverifiable while shown).
std::optional<QString> restoreFailureText(BackupResult result);

// The group "Daten & Backup" of the settings: the full export, a database backup, its restore and
// the removal of the local data, each with the wording for its outcome. Keeps no state of its own
// but whether a restore runs anywhere in the app.
class BackupSectionModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString exportLabel READ exportLabel CONSTANT)
    Q_PROPERTY(QString exportInfo READ exportInfo CONSTANT)
    Q_PROPERTY(QString backupLabel READ backupLabel CONSTANT)
    Q_PROPERTY(QString backupInfo READ backupInfo CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel CONSTANT)
    Q_PROPERTY(QString restoreInfo READ restoreInfo CONSTANT)
    Q_PROPERTY(QString restoreRunningLabel READ restoreRunningLabel CONSTANT)
    Q_PROPERTY(QString wipeLabel READ wipeLabel CONSTANT)
    Q_PROPERTY(QString wipeInfo READ wipeInfo CONSTANT)
    Q_PROPERTY(QString exportGlyph READ exportGlyph CONSTANT)
    Q_PROPERTY(QString backupGlyph READ backupGlyph CONSTANT)
    Q_PROPERTY(QString restoreGlyph READ restoreGlyph CONSTANT)
    Q_PROPERTY(QString wipeGlyph READ wipeGlyph CONSTANT)
    Q_PROPERTY(QString arrowGlyph READ arrowGlyph CONSTANT)
    Q_PROPERTY(bool restoreRunning READ restoreRunning NOTIFY restoreRunningChanged)

public:
    explicit BackupSectionModel(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Daten & Backup"); }
    QString exportLabel() const { return QStringLiteral("Alle Daten exportieren"); }
    QString exportInfo() const
    {
        return QStringLiteral("Lesbare Kopie aller Daten (Tabellen + JSON) – deine Vorsorge für den Notfall");
    }
    QString backupLabel() const { return QStringLiteral("Backup erstellen"); }
    QString backupInfo() const
    {
        return QStringLiteral("Datenbank-Datei für Gerätewechsel – nur mit deinem Konto lesbar (verschlüsselt)");
    }
    QString restoreLabel() const { return QStringLiteral("Backup wiederherstellen"); }
    QString restoreInfo() const { return QStringLiteral("Ersetzt die aktuellen Daten auf diesem Gerät"); }
    QString restoreRunningLabel() const { return QStringLiteral("Backup wird eingespielt …"); }
    QString wipeLabel() const { return QStringLiteral("Lokale Daten löschen"); }
    QString wipeInfo() const { return QStringLiteral("Löscht alle Daten auf diesem Gerät. Konto bleibt erhalten."); }
    QString exportGlyph() const;
    QString backupGlyph() const;
    QString restoreGlyph() const;
    QString wipeGlyph() const;
    QString arrowGlyph() const;
    bool restoreRunning() const { return m_restoreRunning; }

    // The rectangle is the row's, in window coordinates (for the save dialog).
    Q_INVOKABLE void exportAll(const QRectF& anchor);
    Q_INVOKABLE void createBackup(const QRectF& anchor);
    Q_INVOKABLE void restore();
    Q_INVOKABLE void wipeLocalData();

Q_SIGNALS:
    void restoreRunningChanged();

private:
    QCoro::Task<void> runFullExport(QRectF anchor);
    QCoro::Task<void> runBackup(QRectF anchor);
    QCoro::Task<void> runRestore();
    QCoro::Task<void> runWipe();
    // Listens to the session controller of the current root for the start and end of restores.
    void followRestore();
    void setRestoreRunning(bool running);

    bool m_restoreRunning = false;
    Subscription m_restoreWatch;
    // Only to tell a new controller from the one listened to.
    const void* m_controller = nullptr;
};

}  // namespace sorvantik
