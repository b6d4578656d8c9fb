#include "app/features/grades/data/grade_mapper.h"
#include "app/features/grades/data/worker_decode.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QThread>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

class GradeMapperTest : public testing::Test
{
protected:
    // n daily grades of one student on consecutive days, values 1.0 to 6.0 in turn.
    QList<GradeRowPair> dailyRows(int n, int firstDay = 0)
    {
        QList<GradeRowPair> pairs;
        for (int i = 0; i < n; ++i) {
            const CalendarDay day = CalendarDay::parse(QStringLiteral("2024-08-01")).addDays(firstDay + i);
            const QString id =
                encryption->deterministicId(RecordIdInput::dailyParticipation(QStringLiteral("s1"), day.toIso()));
            const db::Grade row{
                id,
                QStringLiteral("s1"),
                std::nullopt,
                day,
                QStringLiteral("noten_1_6"),
                encryption->encryptFieldDouble(1.0 + i % 6, {id, FieldId(QStringLiteral("grades.encrypted_value"))}),
                encryption->encryptField(QStringLiteral("n%1").arg(i),
                                         {id, FieldId(QStringLiteral("grades.encrypted_note"))}),
                Instant::fromEpochMicros(1'000'000)};
            pairs.append(GradeRowPair{row, std::nullopt});
        }
        return pairs;
    }

    // Runs batches on a worker like the repository does, and counts them.
    GradeMapper::Runner countingWorker()
    {
        return [this](GradeDecodeBatch batch) {
            ++workerBatches;
            return decodeInWorker(&decodeGradeBatch, std::move(batch));
        };
    }

    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    int workerBatches = 0;
};

QList<GradeEntity> entities(const QList<RowDecode<GradeEntity>>& results)
{
    QList<GradeEntity> list;
    for (const RowDecode<GradeEntity>& result : results) {
        list.append(std::get<RowDecoded<GradeEntity>>(result).entity);
    }
    return list;
}

TEST_F(GradeMapperTest, LargeUncachedReadsGoToTheWorkerWithTheInlineResults)
{
    GradeMapper mapper(encryption, countingWorker());
    const QList<GradeRowPair> rows = dailyRows(2000);
    const QList<RowDecode<GradeEntity>> viaWorker = test::waitFor(mapper.fromRows(rows));
    EXPECT_EQ(workerBatches, 1);
    EXPECT_EQ(mapper.cachedCount(), 2000);
    const QList<GradeEntity> inline_ = entities(decodeGradeBatch(GradeDecodeBatch{encryption->rawKey(), rows}));
    EXPECT_EQ(entities(viaWorker), inline_);
    EXPECT_EQ(inline_.at(7).value, Decimal(2));
    EXPECT_EQ(inline_.at(7).note, QStringLiteral("n7"));

    // Unchanged rows come from the cache; a changed row is decoded again, on the event loop.
    QList<GradeRowPair> changed = rows;
    changed[3].grade.updatedAt = Instant::fromEpochMicros(2'000'000);
    const QList<RowDecode<GradeEntity>> again = test::waitFor(mapper.fromRows(changed));
    EXPECT_EQ(workerBatches, 1);
    EXPECT_EQ(entities(again).at(3).updatedAt, Instant::fromEpochMicros(2'000'000));
}

TEST_F(GradeMapperTest, TheInlineLimitIsFiveHundredMisses)
{
    GradeMapper mapper(encryption, countingWorker());
    test::waitFor(mapper.fromRows(dailyRows(499)));
    EXPECT_EQ(workerBatches, 0);
    test::waitFor(mapper.fromRows(dailyRows(500, 1000)));
    EXPECT_EQ(workerBatches, 1);
}

TEST_F(GradeMapperTest, UndecodableRowsKeepTheirPlaceAndAreNeverCached)
{
    GradeMapper mapper(encryption);
    QList<GradeRowPair> rows = dailyRows(3);
    rows[1].grade.encryptedNote = rows[0].grade.encryptedNote;  // bound to another row
    rows[2].grade.date.reset();                                 // neither day nor assessment
    const QList<RowDecode<GradeEntity>> results = test::waitFor(mapper.fromRows(rows));
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(std::holds_alternative<RowDecoded<GradeEntity>>(results.at(0)));
    const auto& moved = std::get<RowUndecodable>(results.at(1));
    EXPECT_EQ(moved.id, rows[1].grade.id);
    EXPECT_THROW(std::rethrow_exception(moved.error), DecryptFailure);
    EXPECT_THROW(std::rethrow_exception(std::get<RowUndecodable>(results.at(2)).error), StateError);
    EXPECT_EQ(mapper.cachedCount(), 1);
    EXPECT_THROW((void)mapper.fromRow(rows[1].grade), DecryptFailure);
}

}  // namespace
}  // namespace sorvantik
