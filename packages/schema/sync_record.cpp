/*
 * Converts row fields to JSON members and back, checking JSON types strictly on the way in.
 * SyncRecord drives it: writing goes through the syncValue overloads, while reading starts with
 * requireObject, then finds each member with presentMember and converts it with the matching read.
 * Both directions follow the order from syncMemberIndices. Type errors carry table and member
 * name, never the value.
 */
#include "packages/schema/sync_record.h"

#include "packages/schema/sync_record_type_error.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace sorvantik::detail {

namespace {

// Tables whose records keep a member order that differs from their column order.
const QHash<QString, QStringList>& memberOrderExceptions()
{
    // Built on the first call. Each list must name exactly the columns of its table, so adding a
    // column to one of these tables means adding it here too.
    static const QHash<QString, QStringList> exceptions{
        {QStringLiteral("grades"),
         {QStringLiteral("id"), QStringLiteral("student_id"), QStringLiteral("assessment_id"), QStringLiteral("date"),
          QStringLiteral("encrypted_value"), QStringLiteral("encrypted_note"), QStringLiteral("grading_system_id"),
          QStringLiteral("updated_at")}},
        {QStringLiteral("schedules"),
         {QStringLiteral("id"), QStringLiteral("class_id"), QStringLiteral("day_of_week"), QStringLiteral("period"),
          QStringLiteral("duration"), QStringLiteral("valid_from"), QStringLiteral("valid_until"),
          QStringLiteral("updated_at"), QStringLiteral("is_manual_override"), QStringLiteral("interval_weeks")}},
    };
    return exceptions;
}

// Supplies only the predicate; the exception adds the rest, as in: Sync-Datensatz aus grades:
// „date“ ist kein Text.
[[noreturn]] void throwWrongType(const QString& table, const QString& name, const char* expected)
{
    throw SyncRecordTypeError(table, name, QStringLiteral("ist ") + QLatin1String(expected));
}

QString text(const SyncRecordJson& member, const QString& table, const QString& name)
{
    // Checked before get_ref, which would otherwise throw the JSON library's own exception,
    // without table or member name.
    if (!member.is_string()) {
        throwWrongType(table, name, "kein Text");
    }
    return QString::fromStdString(member.get_ref<const std::string&>());
}

}  // namespace

// Returns column positions in writing order. Columns id, a, b with the exception order id, b, a
// give 0, 2, 1; a table without an exception gives 0, 1, 2.
QList<int> syncMemberIndices(const QString& table, const QStringList& columns)
{
    QList<int> indices;
    const auto exception = memberOrderExceptions().constFind(table);
    if (exception == memberOrderExceptions().cend()) {
        for (int i = 0; i < columns.size(); ++i) {
            indices.append(i);
        }
        return indices;
    }
    for (const QString& name : *exception) {
        // A name that is no column yields -1, which sorts to the front and fails the check below.
        indices.append(int(columns.indexOf(name)));
    }
    // The order must name every column once; a declaration that drifted from it is a programming error.
    QList<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // The size comparison catches a column left out; the loop catches duplicates, as 0, 1, 1 fails
    // at position 2.
    bool permutation = sorted.size() == columns.size();
    for (int i = 0; permutation && i < sorted.size(); ++i) {
        permutation = sorted.at(i) == i;
    }
    if (!permutation) {
        throw StateError(QStringLiteral("Die Feldfolge des Sync-Datensatzes passt nicht zu den Spalten von ") + table);
    }
    return indices;
}

SyncRecordJson syncValue(const QString& value)
{
    return value.toStdString();
}

SyncRecordJson syncValue(qint64 value)
{
    // qint64 and std::int64_t may be distinct types of equal width; the cast picks the one that
    // the reader asks for.
    return static_cast<std::int64_t>(value);
}

SyncRecordJson syncValue(bool value)
{
    return value;
}

SyncRecordJson syncValue(const CalendarDay& value)
{
    return value.toIso().toStdString();
}

SyncRecordJson syncValue(const Instant& value)
{
    return value.toIso().toStdString();
}

QString SyncMember<QString>::read(const SyncRecordJson& member, const QString& table, const QString& name)
{
    return text(member, table, name);
}

qint64 SyncMember<qint64>::read(const SyncRecordJson& member, const QString& table, const QString& name)
{
    // Reals (with a fraction or an exponent) are refused, and so are integers beyond 64 bits.
    if (member.is_number_unsigned()) {
        const auto value = member.get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) {
            throwWrongType(table, name, "keine 64-Bit-Ganzzahl");
        }
        return qint64(value);
    }
    if (!member.is_number_integer()) {
        throwWrongType(table, name, "keine ganze Zahl");
    }
    return member.get<std::int64_t>();
}

bool SyncMember<bool>::read(const SyncRecordJson& member, const QString& table, const QString& name)
{
    if (!member.is_boolean()) {
        throwWrongType(table, name, "kein Wahrheitswert");
    }
    return member.get<bool>();
}

CalendarDay SyncMember<CalendarDay>::read(const SyncRecordJson& member, const QString& table, const QString& name)
{
    // A text of the wrong form passes the type check and fails in the parser, with a
    // FormatException rather than a SyncRecordTypeError.
    return CalendarDay::parse(text(member, table, name));
}

Instant SyncMember<Instant>::read(const SyncRecordJson& member, const QString& table, const QString& name)
{
    return Instant::parseIso(text(member, table, name));
}

// The pointer refers into the record, so it is valid only while the record lives and is not
// modified.
const SyncRecordJson* presentMember(const SyncRecordJson& record, const std::string& key)
{
    const auto it = record.find(key);
    // Null counts as missing: an optional field becomes empty, and a required one is reported as
    // "fehlt".
    if (it == record.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

void throwMissingMember(const QString& table, const QString& name)
{
    throw SyncRecordTypeError(table, name, QStringLiteral("fehlt"));
}

void requireObject(const SyncRecordJson& record, const QString& table)
{
    // Without this check, an array would be reported as an object lacking its first member. The
    // empty member name leaves that part out of the message.
    if (!record.is_object()) {
        throw SyncRecordTypeError(table, {}, QStringLiteral("ist kein JSON-Objekt"));
    }
}

}  // namespace sorvantik::detail
