#pragma once

#include "packages/crypto/field_id.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// A column that points at the primary key of a row of another synchronised table. Only
// grades.assessment_id may be empty; steps that follow references treat a value that is not a
// text as no parent, whatever the flag says.
struct Reference
{
    QString column;
    QString table;
    bool nullable = false;

    friend bool operator==(const Reference&, const Reference&) = default;
};

// How a tier-2 value that arrives as decrypted text becomes its column value again.
enum class Tier2Kind { text, integer, boolean };

// A column stored in clear that travels encrypted on the wire.
struct Tier2Field
{
    QString column;
    Tier2Kind kind = Tier2Kind::text;

    friend bool operator==(const Tier2Field&, const Tier2Field&) = default;
};

// One table of the sync contract: its SQL name (also its name on the wire), the column that
// addresses its rows, its references to other synchronised tables, the columns that are always
// written together, the columns encrypted only on the wire, and those holding field cipher text.
// Lists keep the contract's order.
struct SyncTable
{
    QString name;
    QString primaryKey;
    QList<Reference> references;
    QList<QStringList> mergeGroups;
    QList<Tier2Field> tier2Fields;
    QList<FieldId> encryptedFields;

    std::optional<Tier2Kind> tier2KindOf(const QString& column) const
    {
        for (const Tier2Field& field : tier2Fields) {
            if (field.column == column) {
                return field.kind;
            }
        }
        return std::nullopt;
    }

    // "SyncTable(grades)", for messages and logs.
    QString toString() const { return QStringLiteral("SyncTable(") + name + QLatin1Char(')'); }

    friend bool operator==(const SyncTable&, const SyncTable&) = default;
};

}  // namespace sorvantik
