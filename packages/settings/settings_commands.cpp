/*
 * Packs each settings write into an action and passes it to run(), which yields the outcome.
 * Single settings share saveOne, where the key supplies both the row name and the encoding.
 */
#include "packages/settings/settings_commands.h"

#include "packages/class_register/classes/setting_key.h"

namespace sorvantik {

// T is deduced from the key and from the value, so the two must agree exactly or the call does not
// compile.
template<typename T>
QCoro::Task<WriteOutcome<>> SettingsCommands::saveOne(const SettingKey<T>& key, T value)
{
    // The action holds the repository and the encoded text: the command object may go before the
    // write ends.
    auto save = [repository = m_repository, name = key.name, text = key.encode(value)]() -> QCoro::Task<void> {
        return repository->saveSetting(name, text);
    };
    return run(std::move(save));
}

QCoro::Task<WriteOutcome<>> SettingsCommands::updateRegion(QString country, QString region)
{
    // Two saveOne calls could store half the pair, or have the second answered with WriteBusy
    // while the first runs; one setRegion call avoids both.
    auto save = [repository = m_repository, country = std::move(country),
                 region = std::move(region)]() -> QCoro::Task<void> { return repository->setRegion(country, region); };
    return run(std::move(save));
}

QCoro::Task<WriteOutcome<>> SettingsCommands::setDefaultExamSystem(QString id)
{
    return saveOne(SettingKeys::defaultExamSystem, std::move(id));
}

QCoro::Task<WriteOutcome<>> SettingsCommands::setDefaultParticipationSystem(QString id)
{
    return saveOne(SettingKeys::defaultParticipationSystem, std::move(id));
}

QCoro::Task<WriteOutcome<>> SettingsCommands::setSeatingViewPrefs(QString value)
{
    return saveOne(SettingKeys::seatingViewPrefs, std::move(value));
}

QCoro::Task<WriteOutcome<>> SettingsCommands::setTimegridOwned(bool owned)
{
    return saveOne(SettingKeys::timegridOwned, owned);
}

QCoro::Task<WriteOutcome<>> SettingsCommands::setAccentValue(quint32 argb)
{
    return saveOne(SettingKeys::themeColor, argb);
}

}  // namespace sorvantik
