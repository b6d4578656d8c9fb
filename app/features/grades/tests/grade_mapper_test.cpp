/*
 * Checks that grade rows decode to the same entity whether the encryption service or a decryptor
 * lease reads them, and that failed rows stay out of the mapper's cache. The fixture builds
 * encrypted daily rows with predictable contents, and the tests decode them directly or damage
 * single fields first.
 */
#include "app/features/grades/data/grade_mapper.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/field_decryptor.h"
#include "packages/crypto/tests/test_key.h"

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
            // The id serves twice: as the row's key and as part of the context both ciphers are
            // bound to. Encrypting under another id would make the row undecodable.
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

    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
};

// The session's service and a lease of the decryptor (what the worker decodes with) read alike.
TEST_F(GradeMapperTest, TheServiceAndALeaseDecodeAlike)
{
    const FieldDecryptor decryptor(*encryption);
    const FieldDecryptor::Lease lease = decryptor.lease();
    // Twelve rows run through the six values twice.
    const QList<GradeRowPair> rows = dailyRows(12);
    for (const GradeRowPair& row : rows) {
        EXPECT_EQ(GradeMapper::decode(lease, row.grade, row.assessment),
                  GradeMapper::decode(*encryption, row.grade, row.assessment));
    }
    // Index 7 gives the value 1.0 + 7 % 6 = 2.0, the note n7 and the day 1 August plus 7, which is
    // 8 August.
    const GradeEntity seventh = GradeMapper::decode(lease, rows.at(7).grade, std::nullopt);
    EXPECT_EQ(seventh.value, Decimal(2));
    EXPECT_EQ(seventh.note, QStringLiteral("n7"));
    EXPECT_EQ(seventh.date, CalendarDay::parse(QStringLiteral("2024-08-08")));
}

TEST_F(GradeMapperTest, UndecodableRowsThrowAndAreNeverCached)
{
    GradeMapper mapper(encryption);
    QList<GradeRowPair> rows = dailyRows(3);
    // The key and the column are right and only the row id differs, so this shows that the binding
    // to the row is checked.
    rows[1].grade.encryptedNote = rows[0].grade.encryptedNote;  // bound to another row
    rows[2].grade.date.reset();                                 // neither day nor assessment
    EXPECT_EQ(mapper.fromRow(rows[0].grade).note, QStringLiteral("n0"));
    EXPECT_THROW((void)mapper.fromRow(rows[1].grade), DecryptFailure);
    EXPECT_THROW((void)mapper.fromRow(rows[2].grade), StateError);
    // Three rows were tried and only the first decoded, so it alone is cached.
    EXPECT_EQ(mapper.cachedCount(), 1);
    // A second attempt must fail again; a cached partial result would turn the error into a grade
    // without its note.
    EXPECT_THROW((void)mapper.fromRow(rows[1].grade), DecryptFailure);
}

}  // namespace
}  // namespace sorvantik
