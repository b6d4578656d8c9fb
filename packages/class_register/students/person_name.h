#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace sorvantik {

// One part of a pupil's name: the text without surrounding white space, never empty.
class PersonName
{
public:
    // None when nothing but white space is left.
    static std::optional<PersonName> tryParse(const QString& text);

    const QString& value() const { return m_value; }

private:
    explicit PersonName(QString value)
        : m_value(std::move(value))
    {
    }

    QString m_value;
};

}  // namespace sorvantik
