/*
 * Checks the repository for grades set by hand over the calculated ones. Overrides are set,
 * changed and removed through it, and the results are read back as entities, raw columns or a live
 * watch. The tests show that a row is identified by kind, scope and student, that an equal
 * override causes no write, and that an undecryptable one fails the read.
 */
#include "app/features/grades/data/grade_override_repository_impl.h"
#include "app/features/grades/tests/grades_database_fixture.h"
#include "packages/crypto/decrypt_failure.h"

namespace sorvantik {
namespace {

class GradeOverrideRepositoryTest : public test::GradesDatabaseTest
{
protected:
    void SetUp() override
    {
        GradesDatabaseTest::SetUp();
        repository = std::make_unique<GradeOverrideRepositoryImpl>(db, encryption);
    }

    // Sets an override of kind total for s1. Leaving out the note means storing none, so a second
    // call without it clears an earlier note.
    void set(GradeScope scope, const QString& value, std::optional<QString> note = std::nullopt,
             const QString& system = QStringLiteral("noten_1_6"))
    {
        test::waitFor(repository->setOverride(system, GradeOverrideKind::total, std::move(note), scope,
                                              QStringLiteral("s1"), Decimal::parse(value)));
    }

    std::unique_ptr<GradeOverrideRepositoryImpl> repository;
};

TEST_F(GradeOverrideRepositoryTest, OneRowPerStudentScopeAndKindUnderItsDeterministicId)
{
    set(GradeScope::semester1, QStringLiteral("2"), QStringLiteral("Zeugnis"));
    set(GradeScope::year, QStringLiteral("3"));
    set(GradeScope::semester1, QStringLiteral("1.5"));
    // Value, note and grading system are not part of the id, so changing them updates the same
    // row. The three calls above therefore leave two rows.
    const QString id = encryption->deterministicId(
        RecordIdInput::gradeOverride(QStringLiteral("total"), QStringLiteral("semester_1"), QStringLiteral("s1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grade_overrides")), 2);
    EXPECT_EQ(texts(QStringLiteral("SELECT encrypted_note FROM grade_overrides WHERE scope = 'semester_1'")),
              QStringList{"NULL"});
    QList<GradeOverrideEntity> overrides = test::waitFor(repository->getOverridesForClass(QStringLiteral("c1")));
    // Sorted by scope, so that the checks by index do not depend on the order in which the query
    // returns the rows.
    std::sort(overrides.begin(), overrides.end(),
              [](const auto& a, const auto& b) { return int(a.scope) < int(b.scope); });
    ASSERT_EQ(overrides.size(), 2);
    EXPECT_EQ(overrides.at(0).id, id);
    EXPECT_EQ(overrides.at(0).value, Decimal::parse(u"1.5"));
    EXPECT_EQ(overrides.at(1).scope, GradeScope::year);
    EXPECT_FALSE(rawFile().contains("Zeugnis"));

    test::waitFor(repository->removeOverride(GradeOverrideKind::total, GradeScope::year, QStringLiteral("s1")));
    // There is no oral override. Removing it must neither fail nor touch the total ones, so only
    // the call before lowers the count from 2 to 1.
    test::waitFor(repository->removeOverride(GradeOverrideKind::oral, GradeScope::year, QStringLiteral("s1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grade_overrides")), 1);
}

TEST_F(GradeOverrideRepositoryTest, AnUnchangedOverrideWritesNothingAndANewSystemWritesTheRow)
{
    set(GradeScope::year, QStringLiteral("2"), QStringLiteral("x"));
    const qint64 captured = outboxCount();
    set(GradeScope::year, QStringLiteral("2.0"), QStringLiteral("x"));
    // 2.0 equals 2 and the note is the same, so nothing was captured.
    EXPECT_EQ(outboxCount(), captured);
    set(GradeScope::year, QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("punkte_0_15"));
    // The same number on another scale is a different grade, so the system alone is reason enough
    // to write.
    EXPECT_GT(outboxCount(), captured);
    EXPECT_EQ(texts(QStringLiteral("SELECT grading_system_id FROM grade_overrides")), QStringList{"punkte_0_15"});
}

TEST_F(GradeOverrideRepositoryTest, AnUndecryptableOverrideFailsTheWatch)
{
    set(GradeScope::year, QStringLiteral("2"));
    // Declared before the subscription and therefore destroyed after it, so the callbacks never
    // refer to dead locals.
    bool failed = false;
    QList<int> sizes;
    const Subscription watch =
        repository->watchOverridesForStudents({QStringLiteral("s1")})
            .listen([&](const QList<GradeOverrideEntity>& list) { sizes.append(int(list.size())); },
                    [&](std::exception_ptr error) {
                        try {
                            // An exception_ptr does not reveal its type; rethrowing is the way to
                            // tell a decrypt failure from other errors.
                            std::rethrow_exception(error);
                        } catch (const DecryptFailure&) {
                            failed = true;
                        }
                    });
    // Waits for the good list before the row is damaged. Otherwise the watch might see only the
    // damaged row, and the check for one list would fail.
    test::waitUntil([&] { return sizes.size() == 1; });
    EXPECT_EQ(sizes, QList<int>{1});
    test::waitFor(db->update(QStringLiteral("UPDATE grade_overrides SET encrypted_value = 'AQ==:AAAA:AAAA'")));
    test::waitUntil([&] { return failed; });
    EXPECT_TRUE(failed);
    // The one-time read fails too, instead of leaving the row out and making the student appear to
    // have no override.
    EXPECT_THROW(test::waitFor(repository->getOverridesForClass(QStringLiteral("c1"))), DecryptFailure);
}

}  // namespace
}  // namespace sorvantik
