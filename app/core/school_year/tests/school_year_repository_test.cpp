/*
 * Runs the repository against a database with real encryption and checks the stored columns, the
 * file's bytes and the outbox as well as the decoded result. Each test gets a new repository from
 * SetUp, finds rows through the label's id and changes them by direct SQL where it needs an old or
 * unreadable one. Tasks are run to their end with waitFor, whereas the watch delivers in its own
 * time and is polled with waitUntil.
 */
#include "app/core/school_year/school_year_repository_impl.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "packages/crypto/record_id_input.h"

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString y2324 = QStringLiteral("23/24");
const QString y2425 = QStringLiteral("24/25");

// Runs from 1 August to 31 July. bounds(2024) is 2024-08-01 to 2025-07-31 with the first half
// ending on 2025-01-31; bounds(2024, 2, 14) moves that end to 2025-02-14.
SchoolYearConfig bounds(int startYear, int firstHalfEndMonth = 1, int firstHalfEndDay = 31)
{
    return SchoolYearConfig{DaySpan(CalendarDay::of(startYear, 8, 1), CalendarDay::of(startYear + 1, 7, 31)),
                            CalendarDay::of(startYear + 1, firstHalfEndMonth, firstHalfEndDay)};
}

// The repository over the main database file with the full schema and the real field encryption.
class SchoolYearRepositoryTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the repository takes its db and encryption.
        EncryptedDatabaseTest::SetUp();
        repository = std::make_shared<SchoolYearRepositoryImpl>(db, encryption);
    }

    // Derives the id as the repository does, so a test can address a row without decrypting its
    // label.
    QString idOf(const QString& label) const { return encryption->deterministicId(RecordIdInput::schoolYear(label)); }
    QString column(const QString& name, const QString& label)
    {
        // A column name cannot be a bound parameter, so it goes into the text of the statement,
        // while the id is bound. A missing row gives an empty string.
        const QStringList values =
            texts(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM school_years WHERE id = ?"), {idOf(label)});
        return values.isEmpty() ? QString() : values.first();
    }
    QMap<QString, SchoolYearConfig> all() { return test::waitFor(repository->getAll()); }
    // Removes what the preparing writes left behind, so that outboxCount counts the write under
    // test.
    void clearOutbox() { test::waitFor(db->remove(QStringLiteral("DELETE FROM sync_mutations_log"))); }

    std::shared_ptr<SchoolYearRepositoryImpl> repository;
};

TEST_F(SchoolYearRepositoryTest, StoresLabelAndBoundsAsCipherTextUnderTheLabelsDeterministicId)
{
    test::waitFor(repository->upsert(y2425, bounds(2024)));

    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM school_years")), QStringList{idOf(y2425)});
    const QString label = column(QStringLiteral("encrypted_label"), y2425);
    const QString config = column(QStringLiteral("encrypted_config"), y2425);
    // The label itself has no colon, so both belong to the form of the cipher text.
    EXPECT_EQ(label.count(u':'), 2);
    // The contexts are written out here, which pins the row id and field names used for
    // encrypting. If the repository changed either, rows already stored would no longer open.
    EXPECT_EQ(encryption->decryptField(label, context(idOf(y2425), "school_years.encrypted_label")), y2425);
    EXPECT_EQ(encryption->decryptField(config, context(idOf(y2425), "school_years.encrypted_config")),
              QStringLiteral(R"({"start":"2024-08-01","end":"2025-07-31","hj1End":"2025-01-31"})"));
    // Searches the raw bytes for a piece of each plain text: the label, a date and a key of the
    // bounds' wire form.
    const QByteArray file = rawFile();
    EXPECT_FALSE(file.contains("24/25"));
    EXPECT_FALSE(file.contains("2024-08-01"));
    EXPECT_FALSE(file.contains("hj1End"));
    EXPECT_EQ(all(), (QMap<QString, SchoolYearConfig>{{y2425, bounds(2024)}}));
}

TEST_F(SchoolYearRepositoryTest, TheSameBoundsTwiceWriteNothingAndNewBoundsKeepTheLabel)
{
    test::waitFor(repository->upsert(y2425, bounds(2024)));
    // A fixed old time makes a rewrite visible, since a new row time would differ from 1000.
    test::waitFor(db->update(QStringLiteral("UPDATE school_years SET updated_at = 1000")));
    clearOutbox();
    const QString label = column(QStringLiteral("encrypted_label"), y2425);
    const QString config = column(QStringLiteral("encrypted_config"), y2425);

    test::waitFor(repository->upsert(y2425, bounds(2024)));
    EXPECT_EQ(column(QStringLiteral("updated_at"), y2425), QStringLiteral("1000"));
    EXPECT_EQ(column(QStringLiteral("encrypted_config"), y2425), config);
    EXPECT_EQ(outboxCount(), 0);

    // The end of the first half moves from 31 January to 14 February, so the comparison fails and
    // one update follows, with a new time and one outbox entry.
    test::waitFor(repository->upsert(y2425, bounds(2024, 2, 14)));
    EXPECT_NE(column(QStringLiteral("updated_at"), y2425), QStringLiteral("1000"));
    EXPECT_EQ(column(QStringLiteral("encrypted_label"), y2425), label);
    EXPECT_EQ(outboxCount(), 1);
    // The fallback bounds(2000) differ from the expected ones, so a missing row fails this check
    // too.
    EXPECT_EQ(all().value(y2425, bounds(2000)), bounds(2024, 2, 14));
}

TEST_F(SchoolYearRepositoryTest, AnUnreadableRowIsSkippedAndHealedByTheNextUpsertOfItsLabel)
{
    test::waitFor(repository->upsert(y2324, bounds(2023)));
    test::waitFor(repository->upsert(y2425, bounds(2024)));
    // Bounds encrypted for another row: they do not open under this row's id.
    const QString foreign =
        encryption->encryptField(bounds(2024).toWire(), context(idOf(y2425), "school_years.encrypted_config"));
    test::waitFor(db->update(QStringLiteral("UPDATE school_years SET encrypted_config = ? WHERE id = ?"),
                             {foreign, idOf(y2324)}));
    const QString label = column(QStringLiteral("encrypted_label"), y2324);

    // 23/24 is left out without an error, and 24/25 still reads.
    EXPECT_EQ(all(), (QMap<QString, SchoolYearConfig>{{y2425, bounds(2024)}}));

    // These are the bounds of the first save. The stored ones cannot be read, so there is no
    // equality to stop at and the row is written.
    test::waitFor(repository->upsert(y2324, bounds(2023)));
    EXPECT_EQ(column(QStringLiteral("encrypted_label"), y2324), label);
    EXPECT_EQ(all(), (QMap<QString, SchoolYearConfig>{{y2324, bounds(2023)}, {y2425, bounds(2024)}}));
}

TEST_F(SchoolYearRepositoryTest, TheWatchFollowsWritesAndDeletes)
{
    // Declared before the subscription and so destroyed after it, because the listener writes here
    // by reference.
    std::vector<QMap<QString, SchoolYearConfig>> seen;
    auto subscription =
        repository->watchAll().listen([&](const QMap<QString, SchoolYearConfig>& rows) { seen.push_back(rows); });
    // The empty table is awaited before the write, so the new row has to arrive as a later result.
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.back().isEmpty());

    test::waitFor(repository->upsert(y2425, bounds(2024)));
    // Waits for the content and not for a number of results, so an extra emission does no harm.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.back().isEmpty(); }));
    EXPECT_EQ(seen.back(), (QMap<QString, SchoolYearConfig>{{y2425, bounds(2024)}}));

    test::waitFor(repository->deleteForLabel(y2425));
    ASSERT_TRUE(test::waitUntil([&] { return seen.back().isEmpty(); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_years")), 0);
}

}  // namespace
}  // namespace sorvantik
