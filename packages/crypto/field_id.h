#pragma once

#include <QString>

namespace sorvantik {

// Names an encrypted column: "table.column", the field part of a field cipher text's associated data.
class FieldId
{
public:
    explicit FieldId(QString text)
        : m_text(std::move(text))
    {
    }
    FieldId(const QString& table, const QString& column)
        : m_text(table + QLatin1Char('.') + column)
    {
    }

    const QString& text() const noexcept { return m_text; }

    friend bool operator==(const FieldId&, const FieldId&) = default;

private:
    QString m_text;
};

}  // namespace sorvantik
