#pragma once

#include <QString>

#include <cstdint>

namespace sorvantik {

// The key under which Commands::run refuses overlapping runs. Keys compare by value: the shared
// default key, a text key (a checklist state id, "jahr:" plus a label, …), or a fresh key that
// equals no other key, for actions that must never be refused as busy.
class EntrancyKey
{
public:
    // The one default key: a command object runs one action at a time.
    static EntrancyKey shared() { return EntrancyKey(Kind::shared, 0, {}); }
    static EntrancyKey fresh();
    EntrancyKey(const QString& text)  // NOLINT: implicit, so a text can be passed as a key
        : EntrancyKey(Kind::text, 0, text)
    {
    }

    friend bool operator==(const EntrancyKey&, const EntrancyKey&) = default;

private:
    enum class Kind { shared, text, fresh };
    EntrancyKey(Kind kind, uint64_t serial, const QString& text)
        : m_kind(kind)
        , m_serial(serial)
        , m_text(text)
    {
    }
    Kind m_kind;
    uint64_t m_serial;
    QString m_text;
};

}  // namespace sorvantik
