#pragma once

#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/database_fixture.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/students_table.h"

#include <tuple>

// The sample rows and the round trip of the schema table tests. The tables are split over a few
// test files (class register, timetable and room, local bookkeeping), because instantiating the
// writes and reads of every table in one file took more than a gigabyte to compile.
namespace sorvantik::test {

inline Instant at(qint64 seconds)
{
    return Instant::fromEpochMicros(seconds * 1'000'000);
}

template<typename Table>
struct TableSample
{
    typename Table::Row row;
};

// The parents most rows point at. Values differ between columns of one type, so a column read into
// the wrong field shows.
inline db::SchoolClass sampleClass()
{
    return {"c1", "enc:name", "enc:subject", "24/25",  40,  60,
            55,   "enc:exam", "enc:part",    "enc:MH", 200, at(1700000001)};
}

inline db::Student sampleStudent()
{
    return {"s1", "c1", "enc:first", "enc:last", "enc:seat", at(1700000002)};
}

// Writes each sample (in order, parents first), reads its table back whole, checks the column list of
// its row and reads it again through a prefixed mapping.
template<typename... Table>
void expectRowsRoundTrip(AppDatabase& db, const std::tuple<TableSample<Table>...>& samples)
{
    std::apply(
        [&](const auto&... sample) {
            const auto roundTrip = [&]<typename T>(const TableSample<T>& s) {
                SCOPED_TRACE(T::entityName().toStdString());
                sorvantik::test::waitFor(insertRow<T>(db, s.row));
                EXPECT_EQ(sorvantik::test::waitFor(selectRows<T>(db)), QList<typename T::Row>{s.row});

                QStringList names;
                for (const auto& [name, value] : T::toColumns(s.row)) {
                    names.append(name);
                }
                EXPECT_EQ(names, T::columnNames());

                // map with a prefix reads "x.<column>".
                QStringList aliased;
                for (const QString& name : T::columnNames()) {
                    aliased.append(quoteIdentifier(name) + QStringLiteral(" AS ")
                                   + quoteIdentifier(QStringLiteral("x.") + name));
                }
                const SqlRows rows = sorvantik::test::waitFor(db.select(
                    QStringLiteral("SELECT %1 FROM %2").arg(aliased.join(QStringLiteral(", ")), T::entityName())));
                EXPECT_EQ(T::map(rows.first(), QStringLiteral("x")), s.row);
            };
            (roundTrip(sample), ...);
        },
        samples);
}

}  // namespace sorvantik::test
