#pragma once

#include "packages/injection/notifier_provider.h"
#include "packages/retention/retention_action.h"

#include <QString>

#include <optional>

namespace sorvantik {

enum class BootPhase { unlocking, restoring, ready };

// How a boot ended: ran to its end, stopped at the schema wall, the session ended meanwhile, or
// a step failed while the session was alive.
enum class BootOutcome { ready, wall, ended, failed };

// The given fields replace the status's; the two clear flags win over a given value.
struct BootStatusChange
{
    bool clearNotice = false;
    bool clearRetention = false;
    std::optional<BootPhase> phase;
    std::optional<RetentionAction> retention;
    std::optional<bool> rolloverFehlgeschlagen;
    std::optional<QString> rolloverNotice;
};

// What the session's boot found, for the main navigation.
struct BootStatus
{
    BootPhase phase = BootPhase::unlocking;
    // A school year whose automatic rollover the teacher has not acknowledged yet.
    std::optional<QString> rolloverNotice;
    // A failed rollover check that the view has not shown yet.
    bool rolloverFehlgeschlagen = false;
    // The retention step to offer.
    std::optional<RetentionAction> retention;

    BootStatus copyWith(const BootStatusChange& change) const;

    friend bool operator==(const BootStatus&, const BootStatus&) = default;
};

class BootStatusNotifier final : public Notifier<BootStatus>
{
public:
    BootStatus build(Ref&) override { return BootStatus{}; }

    void markReady() { change({.phase = BootPhase::ready}); }
    void markRestoring() { change({.phase = BootPhase::restoring}); }
    void showRolloverNotice(const QString& label) { change({.rolloverNotice = label}); }
    void showRolloverFailure() { change({.rolloverFehlgeschlagen = true}); }
    void clearRolloverFailure() { change({.rolloverFehlgeschlagen = false}); }
    void clearRolloverNotice() { change({.clearNotice = true}); }
    void setRetention(const RetentionAction& action) { change({.retention = action}); }
    void clearRetention() { change({.clearRetention = true}); }

private:
    void change(const BootStatusChange& change) { setState(state().copyWith(change)); }
};

extern const NotifierProvider<BootStatusNotifier> bootStatusProvider;

}  // namespace sorvantik
