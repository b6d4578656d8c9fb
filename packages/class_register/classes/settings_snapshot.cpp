/*
 * Collects settings rows into a lookup by key, hashes that lookup, and keeps the one process-wide
 * hook through which failed decodes are reported.
 */
#include "packages/class_register/classes/settings_snapshot.h"

namespace sorvantik {

namespace {

SettingsProblemHook& installedHook()
{
    // Created on first use, so it exists whatever order static objects are initialised in.
    static SettingsProblemHook hook;
    return hook;
}

}  // namespace

SettingsSnapshot SettingsSnapshot::of(const QList<AppSettingEntity>& rows)
{
    SettingsSnapshot snapshot;
    for (const AppSettingEntity& row : rows) {
        // insert replaces, so of two rows with the same key the later one counts.
        snapshot.m_values.insert(row.key, row.value);
    }
    return snapshot;
}

const SettingsSnapshot& SettingsSnapshot::empty()
{
    static const SettingsSnapshot none;
    return none;
}

void SettingsSnapshot::setProblemHook(SettingsProblemHook hook)
{
    installedHook() = std::move(hook);
}

void SettingsSnapshot::reportProblem(const QString& key, std::exception_ptr error)
{
    // Without a hook the report is dropped; calling an empty std::function would throw
    // std::bad_function_call out of a read that must not fail.
    if (const auto& hook = installedHook()) {
        hook(key, std::move(error));
    }
}

size_t SettingsSnapshot::hashValue() const noexcept
{
    // A sum of the pairs' hashes does not depend on the order the rows came in.
    size_t sum = 0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        // Each pair is hashed with the fixed seed 0; the caller's seed is mixed in by qHash. The
        // unsigned sum may wrap around, which is well defined.
        sum += qHashMulti(0, it.key(), it.value());
    }
    return sum;
}

}  // namespace sorvantik
