#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/setting_key.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace sorvantik {

// Called whenever a stored setting cannot be decoded and the key's default applies instead.
using SettingsProblemHook = std::function<void(const QString& key, std::exception_ptr error)>;

// The decrypted, still encoded value of every readable setting row, by key. Two snapshots are
// equal when they hold the same values, in whatever order the rows came, so what follows from the
// settings rebuilds only when a value changed.
class SettingsSnapshot
{
public:
    static SettingsSnapshot of(const QList<AppSettingEntity>& rows);
    static const SettingsSnapshot& empty();

    // Whether a row exists, whether or not it decodes.
    template<typename T>
    bool has(const SettingKey<T>& key) const
    {
        return m_values.contains(key.name);
    }

    // The decoded value; the key's default without a row or when the stored text does not decode
    // (reported through the problem hook). Never fails.
    template<typename T>
    T read(const SettingKey<T>& key) const
    {
        const auto found = m_values.constFind(key.name);
        if (found == m_values.cend()) {
            return key.defaultValue;
        }
        try {
            return key.decode(*found);
        } catch (...) {
            reportProblem(key.name, std::current_exception());
            return key.defaultValue;
        }
    }

    // The decoded value of a stored row; none without a row or when the stored text does not
    // decode (reported through the problem hook). For settings whose absence means something.
    template<typename T>
    std::optional<T> stored(const SettingKey<T>& key) const
    {
        const auto found = m_values.constFind(key.name);
        if (found == m_values.cend()) {
            return std::nullopt;
        }
        try {
            return key.decode(*found);
        } catch (...) {
            reportProblem(key.name, std::current_exception());
            return std::nullopt;
        }
    }

    // One hook for the process, set once at start-up; none before that.
    static void setProblemHook(SettingsProblemHook hook);
    static void reportProblem(const QString& key, std::exception_ptr error);

    friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;
    // Independent of the order of the rows, as equality is.
    size_t hashValue() const noexcept;

private:
    QHash<QString, QString> m_values;
};

inline size_t qHash(const SettingsSnapshot& snapshot, size_t seed = 0) noexcept
{
    return qHashMulti(seed, snapshot.hashValue());
}

}  // namespace sorvantik
