#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/table_definition.h"
#include "packages/sync/sync_record_json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorvantik {

namespace detail {

// The order in which a table's members are written: its columns' order, except where the table's
// records keep an older order of their own. Indices into the column list.
QList<int> syncMemberIndices(const QString& table, const QStringList& columns);

SyncRecordJson syncValue(const QString& value);
SyncRecordJson syncValue(qint64 value);
SyncRecordJson syncValue(bool value);
SyncRecordJson syncValue(const CalendarDay& value);
SyncRecordJson syncValue(const Instant& value);
template<typename T>
SyncRecordJson syncValue(const std::optional<T>& value)
{
    return value ? syncValue(*value) : SyncRecordJson(nullptr);
}

// Reads one member strictly: the JSON type must match the field's kind, a missing or null member is
// refused unless the field is optional.
template<typename T>
struct SyncMember;

template<>
struct SyncMember<QString>
{
    static QString read(const SyncRecordJson& member, const QString& table, const QString& name);
};
template<>
struct SyncMember<qint64>
{
    static qint64 read(const SyncRecordJson& member, const QString& table, const QString& name);
};
template<>
struct SyncMember<bool>
{
    static bool read(const SyncRecordJson& member, const QString& table, const QString& name);
};
template<>
struct SyncMember<CalendarDay>
{
    static CalendarDay read(const SyncRecordJson& member, const QString& table, const QString& name);
};
template<>
struct SyncMember<Instant>
{
    static Instant read(const SyncRecordJson& member, const QString& table, const QString& name);
};

// The member under `key` (the name in UTF-8), or nullptr when it is missing or null.
const SyncRecordJson* presentMember(const SyncRecordJson& record, const std::string& key);
[[noreturn]] void throwMissingMember(const QString& table, const QString& name);

template<typename T>
T readMember(const SyncRecordJson& record, const QString& table, const QString& name, const std::string& key)
{
    const SyncRecordJson* member = presentMember(record, key);
    if (!member) {
        throwMissingMember(table, name);
    }
    return SyncMember<T>::read(*member, table, name);
}

template<typename T>
requires IsOptional<T>::value T readMember(const SyncRecordJson& record, const QString& table, const QString& name,
                                           const std::string& key)
{
    const SyncRecordJson* member = presentMember(record, key);
    if (!member) {
        return std::nullopt;
    }
    return SyncMember<typename T::value_type>::read(*member, table, name);
}

void requireObject(const SyncRecordJson& record, const QString& table);

}  // namespace detail

// The record functions of one synchronised table, derived from its declaration: toSyncJson writes a
// row's record, fromSyncJson reads one back into a complete row or fails (SyncRecordTypeError for a
// missing or mistyped member, FormatException for a calendar day or instant that does not parse).
// Members are read by name; their order and any further member do not matter.
template<typename Table>
struct SyncRecord
{
    using Row = typename Table::Row;

    static SyncRecordJson toSyncJson(const Row& row)
    {
        std::array<SyncRecordJson, Table::columnCount()> values;
        Table::forEachColumn([&](const auto& column, std::size_t index) {
            using C = std::remove_cvref_t<decltype(column)>;
            values[index] = detail::syncValue(row.*C::member);
        });
        // The names are distinct: appended in member order without a search.
        SyncRecordJson record = SyncRecordJson::object();
        auto& members = record.get_ref<SyncRecordJson::object_t&>();
        members.reserve(values.size());
        for (const int index : memberIndices()) {
            members.emplace_back(keys().at(std::size_t(index)), std::move(values[std::size_t(index)]));
        }
        return record;
    }

    static Row fromSyncJson(const SyncRecordJson& record)
    {
        detail::requireObject(record, tableName());
        return readAll(record, std::make_index_sequence<Table::columnCount()>());
    }

    // The SQL column names in the order the record writes them.
    static QStringList memberOrder()
    {
        QStringList names;
        for (const int index : memberIndices()) {
            names.append(Table::columnNames().at(index));
        }
        return names;
    }

private:
    template<std::size_t I>
    using FieldAt = typename std::remove_cvref_t<decltype(std::get<I>(Table::columnList))>::Field;

    // The column names in UTF-8, in column order, and the table's name, made once.
    static const std::vector<std::string>& keys()
    {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> list;
            for (const QString& name : Table::columnNames()) {
                list.push_back(name.toStdString());
            }
            return list;
        }();
        return names;
    }
    static const QString& tableName()
    {
        static const QString name = Table::entityName();
        return name;
    }

    static const QList<int>& memberIndices()
    {
        static const QList<int> indices = detail::syncMemberIndices(Table::entityName(), Table::columnNames());
        return indices;
    }

    // Members are checked in member order, so the first failing member is the one reported.
    template<std::size_t... I>
    static Row readAll(const SyncRecordJson& record, std::index_sequence<I...>)
    {
        using Fields = std::tuple<std::optional<FieldAt<I>>...>;
        using Reader = void (*)(const SyncRecordJson&, Fields&);
        static constexpr std::array<Reader, sizeof...(I)> readers{&readInto<I, Fields>...};
        Fields fields;
        for (const int index : memberIndices()) {
            readers[std::size_t(index)](record, fields);
        }
        return Row{std::move(*std::get<I>(fields))...};
    }

    template<std::size_t I, typename Fields>
    static void readInto(const SyncRecordJson& record, Fields& fields)
    {
        std::get<I>(fields) =
            detail::readMember<FieldAt<I>>(record, tableName(), Table::columnNames().at(I), keys().at(I));
    }
};

}  // namespace sorvantik
