/*
 * Checks SyncFieldCrypto in both directions under one fixed key. Outbound, encryptOutbound turns
 * selected columns of a row into cipher text and leaves the rest as it was. Inbound,
 * decryptResponse changes a whole response body in place, turns opened text back into JSON kinds,
 * removes rows it cannot read and returns their references. Cipher text is bound to a record id
 * and a "table.column" name, so encrypting and decrypting must name the same pair.
 */
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/sync_field_crypto.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

const DataEncryptionService& service()
{
    static const DataEncryptionService encryption(QByteArray(32, '\x5a'));
    return encryption;
}

QString plainOf(const Json& cipher, const QString& record, const QString& field)
{
    // get<std::string>() throws when the column is not text, so a value left as true or 2 fails
    // the test here.
    return service().decryptField(QString::fromStdString(cipher.get<std::string>()),
                                  FieldCryptoContext{record, FieldId(field)});
}

// checked is taken as Json so that a row can carry either the plain boolean or a cipher text.
Json checklistState(const QString& id, const Json& checked)
{
    return {{"id", id.toStdString()},
            {"checklist_id", "l1"},
            {"student_id", "s1"},
            {"checked", checked},
            {"updated_at", "2026-03-01T08:00:00.000Z"}};
}

Json assessment(const QString& id, const Json& semester, const Json& date)
{
    return {{"id", id.toStdString()},
            {"class_id", "c1"},
            {"encrypted_name", "enc:n"},
            {"type", "enc:t"},
            {"semester", semester},
            {"weight", "enc:w"},
            {"date", date},
            {"updated_at", "2026-03-01T08:00:00.000Z"}};
}

// The row's own id becomes the record part of the context, so the row needs a text id and its
// cipher text opens under that id.
Json sealed(const QString& table, const Json& row)
{
    return SyncFieldCrypto::encryptOutbound(table, row, service(),
                                            QString::fromStdString(row["id"].get<std::string>()));
}

}  // namespace

TEST(SyncFieldCrypto, TierTwoValuesLeaveAsCipherTextOfTheirTextFormAndOnlyThey)
{
    const Json state = checklistState(QStringLiteral("cs1"), true);
    const Json sent = sealed(QStringLiteral("checklist_states"), state);
    EXPECT_EQ(plainOf(sent["checked"], QStringLiteral("cs1"), QStringLiteral("checklist_states.checked")),
              QStringLiteral("true"));
    // Putting the plain value back must give the original row, which shows that no other column
    // was touched.
    Json rest = sent;
    rest["checked"] = true;
    EXPECT_EQ(rest, state);
    EXPECT_NE(sealed(QStringLiteral("checklist_states"), state)["checked"], sent["checked"]) << "fresh nonce";

    // The number 2 is encrypted as the text "2"; a null date is not encrypted and stays null.
    const Json exam = sealed(QStringLiteral("assessments"), assessment(QStringLiteral("a1"), 2, nullptr));
    EXPECT_EQ(plainOf(exam["semester"], QStringLiteral("a1"), QStringLiteral("assessments.semester")),
              QStringLiteral("2"));
    EXPECT_TRUE(exam["date"].is_null());
    EXPECT_EQ(exam["encrypted_name"], "enc:n");

    // No tier-2 column: the row as it was, keys in their order.
    const Json student = Json::parse(
        R"({"id":"s1","class_id":"c1","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":"enc:s","updated_at":"2026-03-01T08:00:00.000Z"})");
    EXPECT_EQ(
        SyncFieldCrypto::encryptOutbound(QStringLiteral("students"), student, service(), QStringLiteral("s1")).dump(),
        student.dump());
}

TEST(SyncFieldCrypto, AnAnswerGetsItsKindsBackAndLosesOnlyTheRowsThatDoNotOpen)
{
    // Encrypts arbitrary text, so the body can hold values such as "yes" or "2.0" that open
    // correctly but lack the form of a boolean or whole number.
    const auto cipherOf = [](const QString& record, const QString& field, const QString& plain) {
        return Json(service().encryptField(plain, FieldCryptoContext{record, FieldId(field)}).toStdString());
    };
    const Json moved = cipherOf(QStringLiteral("a1"), QStringLiteral("assessments.date"), QStringLiteral("2026-03-02"));
    Json body = {
        {"checklist_states",
         {sealed(QStringLiteral("checklist_states"), checklistState(QStringLiteral("cs1"), true)),
          checklistState(
              QStringLiteral("cs2"),
              cipherOf(QStringLiteral("cs2"), QStringLiteral("checklist_states.checked"), QStringLiteral("yes")))}},
        {"assessments",
         {sealed(QStringLiteral("assessments"), assessment(QStringLiteral("a1"), 2, "2026-03-02")),
          assessment(QStringLiteral("a2"),
                     cipherOf(QStringLiteral("a2"), QStringLiteral("assessments.semester"), QStringLiteral("2.0")),
                     nullptr),
          // Another record's cipher text: bound to a1, it does not open for a3.
          assessment(QStringLiteral("a3"), 1, moved),
          // Nothing to open: a number, an empty text and null stay.
          assessment(QStringLiteral("a4"), 1, "")}},
        {"grades", Json::array({Json::parse(R"({"student_id":"s1","date":"not-opened"})")})},
        {"students", Json::array({Json::parse(R"({"id":"s1","seat":"enc:s"})")})},
        {"holidays", "no list"},
    };

    // cs2 opens to "yes", which reads as false and keeps its row, while a2 opens to "2.0", which
    // is not accepted as a semester and costs the row.
    const QList<RecordRef> failed = SyncFieldCrypto::decryptResponse(body, service());

    EXPECT_EQ(failed, (QList<RecordRef>{{QStringLiteral("a2"), QStringLiteral("assessments")},
                                        {QStringLiteral("a3"), QStringLiteral("assessments")}}));
    ASSERT_EQ(body["checklist_states"].size(), 2u);
    EXPECT_EQ(body["checklist_states"][0]["checked"], true);
    EXPECT_EQ(body["checklist_states"][1]["checked"], false);
    // Four rows went in and a2 and a3 were removed, so a4 moves up to index 1.
    ASSERT_EQ(body["assessments"].size(), 2u);
    // Comparing the whole row also checks the kinds: semester must be the number 2 again, not the
    // text "2".
    EXPECT_EQ(body["assessments"][0], assessment(QStringLiteral("a1"), 2, "2026-03-02"));
    EXPECT_EQ(body["assessments"][1], assessment(QStringLiteral("a4"), 1, ""));
    EXPECT_EQ(body["grades"][0]["date"], "not-opened");
    EXPECT_EQ(body["students"][0]["seat"], "enc:s");
    EXPECT_EQ(body["holidays"], "no list");
}
