#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/core/async/commands.h"

#include <QString>

#include <memory>

namespace sorvantik {

// The writes of synchronised settings. All share the object's one entrancy key: a second
// settings write started while one runs answers WriteBusy and writes nothing. An equal stored
// value writes nothing.
class SettingsCommands final : public Commands
{
public:
    explicit SettingsCommands(std::shared_ptr<ISettingsRepository> repository)
        : m_repository(std::move(repository))
    {
    }

    // Country and region together, both rows or neither.
    QCoro::Task<WriteOutcome<>> updateRegion(QString country, QString region);
    QCoro::Task<WriteOutcome<>> setDefaultExamSystem(QString id);
    QCoro::Task<WriteOutcome<>> setDefaultParticipationSystem(QString id);
    // Stores "seating_view_prefs" unchanged.
    QCoro::Task<WriteOutcome<>> setSeatingViewPrefs(QString value);
    QCoro::Task<WriteOutcome<>> setTimegridOwned(bool owned);
    QCoro::Task<WriteOutcome<>> setAccentValue(quint32 argb);

private:
    template<typename T>
    QCoro::Task<WriteOutcome<>> saveOne(const SettingKey<T>& key, T value);

    std::shared_ptr<ISettingsRepository> m_repository;
};

}  // namespace sorvantik
