/*
 * Answers settings queries by handing on the repository's own task, with the rows unchanged.
 */
#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/settings/i_settings_queries.h"

#include <memory>

namespace sorvantik {

// Narrows the repository to reading: whoever holds the ISettingsQueries has no access to its
// writes.
class SettingsService final : public ISettingsQueries
{
public:
    explicit SettingsService(std::shared_ptr<ISettingsRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    QCoro::Task<QList<AppSettingEntity>> getSettings() override { return m_repository->getSettings(); }

private:
    std::shared_ptr<ISettingsRepository> m_repository;
};

}  // namespace sorvantik
