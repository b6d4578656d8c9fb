#pragma once

#include "packages/core/local_prefs_store.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// Device-local values in the `local_prefs` table. Each operation is one statement issued directly,
// not queued behind the database's writes; the write seal still applies, the read-only gate does
// not (the table is never synchronised).
class LocalPrefsStore final : public ILocalPrefsStore
{
public:
    explicit LocalPrefsStore(std::shared_ptr<AppDatabase> database);

    QCoro::Task<std::optional<QString>> get(const QString& key) override;
    QCoro::Task<void> set(const QString& key, const QString& value) override;
    // A missing row is no error.
    QCoro::Task<void> remove(const QString& key) override;
    // Emits on listening and then only when the key's value changed.
    Stream<std::optional<QString>> watch(const QString& key) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
