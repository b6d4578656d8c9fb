#pragma once

#include "app/core/presentation/root_scoped_view_model.h"
#include "packages/core/time/instant.h"
#include "packages/core/async/stream.h"
#include "packages/sync/sync_failure.h"
#include "packages/sync/sync_status.h"

#include <QDateTime>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// The colour a status line is drawn in: the theme's success green, its activity blue, the muted
// on-surface colour or the error colour.
enum class SyncTone { success, activity, muted, error };

struct SyncStatusLine
{
    SyncTone tone = SyncTone::muted;
    QString subtitle;
    // The subtitle holds the time of the last synchronisation: it changes with the clock.
    bool showsTime = false;

    friend bool operator==(const SyncStatusLine&, const SyncStatusLine&) = default;
};

// "HH:mm" when the last synchronisation was on today's local day, else "dd.MM.yyyy, HH:mm";
// both in local time.
QString zeitLabel(const Instant& last, const QDateTime& now);
// The row's colour and subtitle for a status, why the last round failed as a whole (none when it
// did not), the last synchronisation (none when unknown) and the local time now. Some changes
// refused and the whole exchange failed read differently, the latter with its reason.
SyncStatusLine syncStatusLine(SyncStatus status, std::optional<SyncFailure> failure, const std::optional<Instant>& last,
                              const QDateTime& now);

// The settings' "Synchronisierung" row: whether synchronisation with the account server works and
// when it last succeeded. It follows the status and the last time of the open session (where the
// engine reports them; the root's while there is none); it follows the app clock only while its
// subtitle shows a time.
class SyncStatusTile : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY lineChanged)
    Q_PROPERTY(Tone tone READ tone NOTIFY lineChanged)
    // Whether the row listens to the app clock now.
    Q_PROPERTY(bool ticking READ ticking NOTIFY lineChanged)

public:
    enum class Tone { Success, Activity, Muted, Error };
    Q_ENUM(Tone)

    explicit SyncStatusTile(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Synchronisierung"); }
    QString subtitle() const { return m_line.subtitle; }
    Tone tone() const { return static_cast<Tone>(m_line.tone); }
    bool ticking() const { return m_ticking; }

Q_SIGNALS:
    void lineChanged();

private:
    void follow(const std::shared_ptr<Container>& session);
    void update();

    SyncStatus m_status = SyncStatus::offline;
    std::optional<SyncFailure> m_failure;
    std::optional<Instant> m_last;
    std::optional<QDateTime> m_now;
    SyncStatusLine m_line;
    std::shared_ptr<Container> m_session;
    // The container followed: the session's, or the root's while there is none.
    Container* m_source = nullptr;
    Subscription m_statusWatch;
    Subscription m_failureWatch;
    Subscription m_lastWatch;
    Subscription m_clockWatch;
    bool m_ticking = false;
};

}  // namespace sorvantik
