/*
 * Pins the canonical text and the keyed id of record inputs to fixed values, so a change to the
 * text form, the key derivation or the hex output fails here. The text is "sorvantik:id:v1", then
 * the kind and its parts, each written as a bar, its length, a colon and its content.
 * DataEncryptionService turns that text into an HMAC under a key derived from its own key. The
 * first test checks text and id together; the second looks at the text alone, where two different
 * inputs must not run together.
 */
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Each expected id was computed outside this code base: HMAC-SHA256 of the canonical text under
// HMAC-SHA256(key 00 01 … 1f, "sorvantik:id-hmac:v1" 0x01).
TEST(RecordIdTest, EveryKindHasItsCanonicalTextAndId)
{
    // The text is kept beside the id so that a failure tells a wrong canonical form from a wrong
    // key or digest.
    struct Case
    {
        RecordIdInput input;
        QString text;
        QString id;
    };
    const QString student = QStringLiteral("stud-1");
    const QString day = QStringLiteral("2024-09-02");
    // Numbers are written in decimal and measured as text, so 42 becomes "2:42" and 98765 becomes
    // "5:98765". An absent last number of a lesson keeps its place as "4:null", which gives an id
    // of its own.
    const std::vector<Case> cases{
        {RecordIdInput::timegridSlot(3), QStringLiteral("sorvantik:id:v1|13:timegrid_slot|1:3"),
         QStringLiteral("c96fc89c9995b1069e962a13e79f0984705812160069cc2853626a2541a1cfae")},
        {RecordIdInput::schoolYear(QStringLiteral("24/25")), QStringLiteral("sorvantik:id:v1|11:school_year|5:24/25"),
         QStringLiteral("3cedf846fc41c30c2a04b3f1887b01b66c3d6606d15b6c76e3c09b223dbcaac6")},
        {RecordIdInput::untisMapping(QStringLiteral("class-1"), 42, 7),
         QStringLiteral("sorvantik:id:v1|13:untis_mapping|7:class-1|2:42|1:7"),
         QStringLiteral("83a604a14cc9e2dbaa6ee8043ff94db66c7b25d37504c1c90f1b57ff9c9fa5f5")},
        {RecordIdInput::gradeAssessment(student, QStringLiteral("assess-9")),
         QStringLiteral("sorvantik:id:v1|16:grade_assessment|6:stud-1|8:assess-9"),
         QStringLiteral("0b982c8607fa0ec7b950068b0973c8e15c87a339704526242a3d3ff48958090d")},
        {RecordIdInput::dailyStatus(student, day),
         QStringLiteral("sorvantik:id:v1|12:daily_status|6:stud-1|10:2024-09-02"),
         QStringLiteral("0ebcf0bd8e285ce887b94709e35dfc365d3dbeb7d6abac1354142b588cd245eb")},
        {RecordIdInput::dailyParticipation(student, day),
         QStringLiteral("sorvantik:id:v1|19:daily_participation|6:stud-1|10:2024-09-02"),
         QStringLiteral("65257ee16ae2edaa419813007d4a819a48269d3f56290d04ce99e1c7923e851e")},
        {RecordIdInput::gradeOverride(QStringLiteral("half_year"), QStringLiteral("hj1"), student),
         QStringLiteral("sorvantik:id:v1|14:grade_override|9:half_year|3:hj1|6:stud-1"),
         QStringLiteral("13086dd0ff48c43ba49749021a4a7a7dfb4a368473aa28e2ab72148a3e1d45a8")},
        {RecordIdInput::holidaySuppressed(QStringLiteral("2024-12-23"), QStringLiteral("2025-01-06")),
         QStringLiteral("sorvantik:id:v1|18:holiday_suppressed|10:2024-12-23|10:2025-01-06"),
         QStringLiteral("29d48522b2223e6a636e887a84b35f878cd367b279947a4c4208b828789e583e")},
        {RecordIdInput::studentEvent(student, day, QStringLiteral("homework_missing")),
         QStringLiteral("sorvantik:id:v1|13:student_event|6:stud-1|10:2024-09-02|16:homework_missing"),
         QStringLiteral("4660cee242eded1ac636c51e42eba17576239c4859734be3a5ab872909d213c2")},
        {RecordIdInput::untisLesson(day, QStringLiteral("08:00"), QStringLiteral("08:45"), 0, 13, 98765),
         QStringLiteral("sorvantik:id:v1|12:untis_lesson|10:2024-09-02|5:08:00|5:08:45|1:0|2:13|5:98765"),
         QStringLiteral("f4e95ea206fe503a359d9b2b263bd32efedeeff934eeb435dff4af27bd4633e5")},
        {RecordIdInput::untisLesson(day, QStringLiteral("08:00"), QStringLiteral("08:45"), 0, 13, std::nullopt),
         QStringLiteral("sorvantik:id:v1|12:untis_lesson|10:2024-09-02|5:08:00|5:08:45|1:0|2:13|4:null"),
         QStringLiteral("3ae33d8c02e8301ddf7c30a3caa893c1fe1d9e85af0435d766a9a866af4af6fa")},
    };
    const DataEncryptionService service(testKey());
    // Its bytes run from 1 to 32 instead of 0 to 31, so the key differs while the length stays at
    // 32.
    const DataEncryptionService otherKey(testKey(1));
    // An HMAC-SHA256 is 32 bytes, two lower-case hex digits each, hence 64 characters.
    static const QRegularExpression kHex64(QStringLiteral("^[0-9a-f]{64}$"));
    for (const Case& c : cases) {
        EXPECT_EQ(c.input.text(), c.text);
        const QString id = service.deterministicId(c.input);
        EXPECT_EQ(id, c.id) << c.text.toStdString();
        EXPECT_TRUE(kHex64.match(id).hasMatch());
        // A second call on the same service must repeat the id: it may depend on no nonce, counter
        // or other state left by the first call.
        EXPECT_EQ(service.deterministicId(c.input), id);
        // The id must depend on the key; an unkeyed hash of the text would be equal under both
        // services.
        EXPECT_NE(otherKey.deterministicId(c.input), id);
    }
}

TEST(RecordIdTest, LengthPrefixesKeepPartsApart)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // An empty part is "|0:"; its position matters.
    EXPECT_EQ(RecordIdInput::gradeAssessment(a, QString()).text(),
              QStringLiteral("sorvantik:id:v1|16:grade_assessment|1:a|0:"));
    // The first text ends in "|1:a|0:" and the second in "|0:|1:a", so an empty part still shows
    // which place it fills.
    EXPECT_NE(RecordIdInput::gradeAssessment(a, QString()).text(), RecordIdInput::gradeAssessment(QString(), a).text());
    // Bars and colons inside a part cannot fake a boundary.
    EXPECT_NE(RecordIdInput::schoolYear(QStringLiteral("a|1:b")).text(), RecordIdInput::gradeAssessment(a, b).text());
    // The kind is the same on both sides here, so only the lengths tell them apart: "|5:a|1:b|0:"
    // against "|1:a|1:b".
    EXPECT_NE(RecordIdInput::gradeAssessment(QStringLiteral("a|1:b"), QString()).text(),
              RecordIdInput::gradeAssessment(a, b).text());
    // Outside the Basic Multilingual Plane a character counts two UTF-16 code units.
    EXPECT_EQ(RecordIdInput::schoolYear(QStringLiteral("🎓x")).text(),
              QStringLiteral("sorvantik:id:v1|11:school_year|3:🎓x"));
    // The letter ä is one UTF-16 code unit but two bytes in UTF-8, so the prefix is 2; counting
    // bytes would give 3 and change the ids.
    EXPECT_EQ(RecordIdInput::schoolYear(QStringLiteral("äx")).text(),
              QStringLiteral("sorvantik:id:v1|11:school_year|2:äx"));
}

}  // namespace
}  // namespace sorvantik
