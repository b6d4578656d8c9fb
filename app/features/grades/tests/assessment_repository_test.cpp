/*
 * Runs AssessmentRepositoryImpl against the fixture's database and looks at both sides of it: the
 * entities it hands back and the raw rows or bytes it leaves behind. Rows of class c1 come in
 * through add(), or directly through the repository where a test needs the unfinished call.
 * test::waitFor() brings a call to its end, so what must hold while a write is under way is
 * checked before that wait.
 */
#include "app/features/grades/data/assessment_repository_impl.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/tests/grades_database_fixture.h"

namespace sorvantik {
namespace {

class AssessmentRepositoryTest : public test::GradesDatabaseTest
{
protected:
    void SetUp() override
    {
        GradesDatabaseTest::SetUp();
        repository = std::make_unique<AssessmentRepositoryImpl>(db, encryption);
    }

    // Finds the stored row again by name, so a test must give its rows different names; the first
    // match is returned. ADD_FAILURE marks the test as failed without leaving it, as a GoogleTest
    // ASSERT cannot be used in a function that returns a value.
    AssessmentEntity add(const QString& name, const QString& date = QStringLiteral("2024-10-07"))
    {
        test::waitFor(repository->addAssessment(QStringLiteral("c1"), name, AssessmentType::oral, 1,
                                                CalendarDay::parse(date), Decimal::parse(u"1.5")));
        for (const AssessmentEntity& entity : test::waitFor(repository->getAssessmentsForClass(QStringLiteral("c1")))) {
            if (entity.name == name) {
                return entity;
            }
        }
        ADD_FAILURE() << "not stored";
        return {};
    }

    std::unique_ptr<AssessmentRepositoryImpl> repository;
};

TEST_F(AssessmentRepositoryTest, AnAssessmentIsStoredEncryptedAndReadBack)
{
    const AssessmentEntity stored = add(QStringLiteral("Schulaufgabe Bruchrechnung"));
    EXPECT_EQ(stored.id.size(), 36);
    EXPECT_EQ(stored.classId, "c1");
    EXPECT_EQ(stored.type, AssessmentType::oral);
    EXPECT_EQ(stored.semester, 1);
    EXPECT_EQ(stored.weight, Decimal::parse(u"1.5"));
    EXPECT_EQ(stored.date, CalendarDay::parse(QStringLiteral("2024-10-07")));
    const QByteArray raw = rawFile();
    EXPECT_FALSE(raw.contains("Bruchrechnung"));
    // "oral" is in the schema's own text; the stored type is a cipher text.
    EXPECT_NE(texts(QStringLiteral("SELECT type FROM assessments")), QStringList{"oral"});
    EXPECT_FALSE(raw.contains("1.5"));
}

TEST_F(AssessmentRepositoryTest, UpdatesWriteOnlyWhatChanged)
{
    const AssessmentEntity stored = add(QStringLiteral("Test"));
    const qint64 captured = outboxCount();
    // 1.50 equals the stored 1.5 as a number, so with the other fields repeated there is nothing
    // to write. The outbox count taken above shows that no change was queued either.
    auto unchanged = repository->updateAssessment(std::nullopt, stored, stored.name, stored.semester, stored.type,
                                                  Decimal::parse(u"1.50"));
    // Nothing to write: it does not even wait for the class lock.
    EXPECT_FALSE(repository->classLock().isHeld(QStringLiteral("c1")));
    test::waitFor(std::move(unchanged));
    EXPECT_EQ(outboxCount(), captured);

    // Joins the three cipher texts of the row. Comparing them as stored can reveal a column that
    // was encrypted again with the same content, which reading the entity would hide.
    const QStringList before = texts(QStringLiteral("SELECT encrypted_name || type || weight FROM assessments"));
    test::waitFor(repository->updateAssessment(CalendarDay::parse(QStringLiteral("2024-10-09")), stored, stored.name,
                                               stored.semester, stored.type, stored.weight));
    EXPECT_EQ(texts(QStringLiteral("SELECT encrypted_name || type || weight FROM assessments")), before);
    const AssessmentEntity moved = test::waitFor(repository->getAssessmentsForClass(QStringLiteral("c1"))).first();
    EXPECT_EQ(moved.date, CalendarDay::parse(QStringLiteral("2024-10-09")));

    test::waitFor(repository->updateAssessment(std::nullopt, moved, QStringLiteral("Neu"), 2, AssessmentType::written,
                                               Decimal(2)));
    const AssessmentEntity renamed = test::waitFor(repository->getAssessmentsForClass(QStringLiteral("c1"))).first();
    EXPECT_EQ(renamed.name, "Neu");
    EXPECT_EQ(renamed.semester, 2);
    EXPECT_EQ(renamed.type, AssessmentType::written);
    EXPECT_EQ(renamed.weight, Decimal(2));
}

TEST_F(AssessmentRepositoryTest, WritesOfOneClassRunOneAfterAnotherAndAFailureReleasesTheClass)
{
    // The first write fails on the table's semester check; the ones after it still run.
    auto failing = repository->addAssessment(QStringLiteral("c1"), QStringLiteral("A"), AssessmentType::written, 3,
                                             CalendarDay::parse(QStringLiteral("2024-10-07")), Decimal(1));
    // The three writes are started before the first is waited for, so that they compete for the
    // class; waiting in between would leave nothing to queue.
    auto first = repository->addAssessment(QStringLiteral("c1"), QStringLiteral("B"), AssessmentType::written, 1,
                                           CalendarDay::parse(QStringLiteral("2024-10-07")), Decimal(1));
    auto second = repository->addAssessment(QStringLiteral("c1"), QStringLiteral("C"), AssessmentType::written, 1,
                                            CalendarDay::parse(QStringLiteral("2024-10-07")), Decimal(1));
    EXPECT_TRUE(repository->classLock().isHeld(QStringLiteral("c1")));
    EXPECT_ANY_THROW(test::waitFor(std::move(failing)));
    test::waitFor(std::move(first));
    test::waitFor(std::move(second));
    // Stronger than asking for c1 alone: no class may remain locked after the failed and the
    // finished writes.
    EXPECT_TRUE(repository->classLock().isEmpty());
    // Three writes less the failed one leave B and C.
    EXPECT_EQ(test::waitFor(repository->getAssessmentsForClass(QStringLiteral("c1"))).size(), 2);
}

TEST_F(AssessmentRepositoryTest, UnreadableRowsAreSkippedAndDeletingTakesTheGrades)
{
    const AssessmentEntity kept = add(QStringLiteral("Lesbar"));
    const AssessmentEntity unknownType = add(QStringLiteral("Typ"));
    const AssessmentEntity noWeight = add(QStringLiteral("Gewicht"));
    // The text is encrypted with the row's own id and column, so it is the content that makes the
    // row unreadable: project is no known type.
    test::waitFor(
        db->update(QStringLiteral("UPDATE assessments SET type = ? WHERE id = ?"),
                   encryption->encryptField(QStringLiteral("project"), context(unknownType.id, "assessments.type")),
                   unknownType.id));
    test::waitFor(db->update(QStringLiteral("UPDATE assessments SET weight = ? WHERE id = ?"),
                             encryption->encryptField(QString(), context(noWeight.id, "assessments.weight")),
                             noWeight.id));
    const QList<AssessmentEntity> listed = test::waitFor(repository->getAssessmentsForClass(QStringLiteral("c1")));
    // Three rows less the two spoiled ones. ASSERT stops the test here, since first() must not be
    // called on an empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, kept.id);

    GradeRepositoryImpl grades(db, encryption);
    test::waitFor(grades.addGrade(kept.id, std::nullopt, QStringLiteral("s1"), Decimal(2)));
    test::waitFor(repository->deleteAssessment(kept));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
}

TEST_F(AssessmentRepositoryTest, TheWatchDeliversEveryChange)
{
    // Declared before watch and so destroyed after it, which the callback's reference to it needs.
    QList<int> sizes;
    const Subscription watch =
        repository->watchAssessmentsForClass(QStringLiteral("c1")).listen([&](const QList<AssessmentEntity>& list) {
            sizes.append(int(list.size()));
        });
    // The empty first delivery has to arrive before the insert; otherwise the first list could
    // already hold the row and the sizes would not be 0, 1.
    test::waitUntil([&] { return sizes.size() == 1; });
    add(QStringLiteral("Eins"));
    test::waitUntil([&] { return sizes.size() == 2; });
    EXPECT_EQ(sizes, (QList<int>{0, 1}));
}

}  // namespace
}  // namespace sorvantik
