/*
 * Runs the repository against a real database and checks what it leaves behind: the cipher text in
 * the row, the entries in the outbox and the warnings in the log. Good rows are saved through the
 * repository, damaged ones are put in by storeRaw, which leaves no outbox entry. The tests read
 * cipher texts and the outbox by plain SQL, so they do not depend on the code under test to judge
 * it.
 */
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/settings/settings_repository_impl.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/schema/app_settings_table.h"

using namespace sorvantik;

namespace {

// Written out as text, while the repository derives its id from the table and the member. If the
// derived id changed, the decryption checks here would fail.
const FieldId valueField(QStringLiteral("app_settings.value"));

class SettingsRepositoryTest : public test::DatabaseTest
{
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        db = &mainDatabase();
        // The fixture owns the database; the repository only borrows it here.
        repository =
            std::make_unique<SettingsRepositoryImpl>(std::shared_ptr<AppDatabase>(db, [](AppDatabase*) {}), encryption);
    }

    // A row written as synchronisation would write it: not captured.
    void storeRaw(const QString& key, const QString& cipherText)
    {
        // OR REPLACE lets a damaged text take the place of a row already there. The text is stored
        // as given, without encryption.
        auto insert = [&](DbScope& scope) -> QCoro::Task<void> {
            auto inserted = scope.insert(
                QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, 0)"), key,
                cipherText);
            co_await std::move(inserted);
        };
        test::waitFor(db->runWithoutOutbox(insert));
    }

    // The column as it stands, not decrypted; an empty text when the key has no row.
    QString storedCipherText(const QString& key)
    {
        const SqlRows rows =
            test::waitFor(db->select(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), key));
        return rows.isEmpty() ? QString() : rows.first().text(QStringLiteral("value"));
    }

    // The outbox as "table/record" texts, in the order of the changes.
    QStringList outbox()
    {
        QStringList entries;
        // The counter settles the order of changes that share one capture time.
        const SqlRows rows = test::waitFor(db->select(QStringLiteral(
            "SELECT table_name, record_id FROM sync_mutations_log ORDER BY capture_wall_us, capture_counter")));
        for (const SqlRow& row : rows) {
            entries.append(row.text(QStringLiteral("table_name")) + u'/' + row.text(QStringLiteral("record_id")));
        }
        return entries;
    }

    // Shared with the repository, so a test can open what it stored or prepare texts it should be
    // able to open. The fixed key differs from the one used for foreign rows below.
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(QByteArray(32, '\x07'));
    AppDatabase* db = nullptr;
    std::unique_ptr<SettingsRepositoryImpl> repository;
};

}  // namespace

TEST_F(SettingsRepositoryTest, AValueIsStoredEncryptedUnderItsKeyAndReadBack)
{
    // Both bounds are whole seconds because the stored time is. A save at 10.7 s is stored as 10 s
    // and would lie below a start noted as 10.3 s.
    const qint64 before = Instant::now().epochSeconds();
    test::waitFor(repository->saveSetting(QStringLiteral("country"), QStringLiteral("AT")));
    test::waitFor(repository->saveSetting(QStringLiteral("theme_color"), QStringLiteral("ff336699")));
    const qint64 after = Instant::now().epochSeconds();

    const QString cipherText = storedCipherText(QStringLiteral("country"));
    // Not the value itself; a random cipher text may well hold "AT" somewhere in its Base64.
    EXPECT_NE(cipherText, QStringLiteral("AT"));
    // The text opens under its own key, and the next check shows that the same text under "region"
    // does not.
    EXPECT_EQ(encryption->decryptField(cipherText, FieldCryptoContext{QStringLiteral("country"), valueField}), "AT");
    EXPECT_THROW((void)encryption->decryptField(cipherText, FieldCryptoContext{QStringLiteral("region"), valueField}),
                 DecryptFailure);

    const QList<AppSettingEntity> settings = test::waitFor(repository->getSettings());
    ASSERT_EQ(settings.size(), 2);
    // The repository does not sort, so this is the order in which the select gives the rows.
    EXPECT_EQ(settings.at(0).key, "country");
    EXPECT_EQ(settings.at(0).value, "AT");
    EXPECT_EQ(settings.at(1).value, "ff336699");
    const qint64 updated = settings.at(0).updatedAt.epochSeconds();
    EXPECT_GE(updated, before);
    EXPECT_LE(updated, after);
    EXPECT_EQ(settings.at(0).updatedAt.epochMicros() % 1'000'000, 0);
    // One entry for each save, with the setting's key as the record id.
    EXPECT_EQ(outbox(), (QStringList{"app_settings/country", "app_settings/theme_color"}));
}

TEST_F(SettingsRepositoryTest, AnEqualValueWritesNothingAndAChangedOneIsCaptured)
{
    test::waitFor(repository->saveSetting(QStringLiteral("region"), QStringLiteral("BY")));
    // Both the cipher text and the outbox are kept, to compare them after the second save of the
    // same value.
    const QString first = storedCipherText(QStringLiteral("region"));
    const QStringList captured = outbox();
    ASSERT_EQ(captured, QStringList{"app_settings/region"});

    // Every encryption draws a fresh nonce, so an unchanged cipher text shows that nothing was written.
    test::waitFor(repository->saveSetting(QStringLiteral("region"), QStringLiteral("BY")));
    EXPECT_EQ(storedCipherText(QStringLiteral("region")), first);
    EXPECT_EQ(outbox(), captured);

    test::waitFor(repository->saveSetting(QStringLiteral("region"), QStringLiteral("BW")));
    // A different value must replace the cipher text and leave a single row, not add a second one.
    EXPECT_NE(storedCipherText(QStringLiteral("region")), first);
    const QList<AppSettingEntity> settings = test::waitFor(repository->getSettings());
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.first().value, "BW");
    // Says only that every entry is about the region; the number of entries is left open here.
    for (const QString& entry : outbox()) {
        EXPECT_EQ(entry, "app_settings/region");
    }
}

TEST_F(SettingsRepositoryTest, UnreadableRowsAreSkippedWithAWarningAndHealedByTheNextSave)
{
    // Same service, other key: its texts are well formed but carry a key id that the repository's
    // service does not know.
    const DataEncryptionService otherKey(QByteArray(32, '\x09'));
    // This key's own value with one bit of the key id in its header flipped.
    QStringList parts =
        encryption->encryptField(QStringLiteral("de"), FieldCryptoContext{QStringLiteral("language"), valueField})
            .split(u':');
    // The parts of a cipher text are joined by colons, and the first is the header in Base64. Byte
    // 0 stays as it is; byte 1 is where the key id starts.
    QByteArray header = QByteArray::fromBase64(parts[0].toLatin1());
    // Flipping the lowest bit always gives another byte, 0xa4 becoming 0xa5, so the id is certain
    // to differ from the real one.
    header[1] = static_cast<char>(header[1] ^ 0x01);
    parts[0] = QString::fromLatin1(header.toBase64());
    const QString flippedKeyId = parts.join(u':');
    // The warning names the id it found, so the expected text needs the flipped id in hex and not
    // the service's own.
    const QString flippedId = QString::fromLatin1(header.mid(1).toHex());
    struct Case
    {
        QString key;
        QString cipherText;
        QString warning;
    };
    // Each case names the exact warning for a row that does not open. Text that is no cipher text
    // at all counts as version 0 and so gets the message about versions.
    const QList<Case> cases{
        // A value copied from another key does not open under this one.
        {QStringLiteral("country"),
         encryption->encryptField(QStringLiteral("CH"), FieldCryptoContext{QStringLiteral("region"), valueField}),
         QStringLiteral("[crypto] app_settings[\"country\"]: INTEGRITÄTSFEHLER – Zeile übersprungen")},
        {QStringLiteral("region"),
         otherKey.encryptField(QStringLiteral("ZH"), FieldCryptoContext{QStringLiteral("region"), valueField}),
         QStringLiteral("[crypto] app_settings[\"region\"]: unbekannter Schlüssel oder beschädigter Text (")
             + otherKey.keyId() + QStringLiteral(") – Zeile übersprungen")},
        // One flipped byte of this key's own id reads the same way: it is no foreign key of this device.
        {QStringLiteral("language"), flippedKeyId,
         QStringLiteral("[crypto] app_settings[\"language\"]: unbekannter Schlüssel oder beschädigter Text (")
             + flippedId + QStringLiteral(") – Zeile übersprungen")},
        {QStringLiteral("timegrid_owned"), QStringLiteral("kein Chiffrat"),
         QStringLiteral("[crypto] app_settings[\"timegrid_owned\"]: Chiffrat-Version 0, diese App kennt 1 – die Daten "
                        "sind in Ordnung, diese App ist zu alt. Zeile übersprungen")},
    };
    // saveSetting would encrypt these texts properly, so they must go in past it.
    for (const Case& c : cases) {
        storeRaw(c.key, c.cipherText);
    }
    // A readable row among the four bad ones, to show that they do not spoil the whole read. It is
    // saved before the capture starts.
    test::waitFor(repository->saveSetting(QStringLiteral("seating_view_prefs"), QStringLiteral("{}")));

    test::LogCapture capture;
    const QList<AppSettingEntity> settings = test::waitFor(repository->getSettings());
    // Five rows are stored and one comes back.
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.first().key, "seating_view_prefs");
#ifndef NDEBUG
    // The log lines are compared only in builds without NDEBUG; the skipping itself is checked in
    // all of them.
    for (const Case& c : cases) {
        EXPECT_TRUE(test::LogCapture::lines().contains(QStringLiteral("W ") + c.warning)) << c.warning.toStdString();
    }
#endif

    // The save sees an unreadable row as different, even for the value it once held, and overwrites it.
    test::LogCapture::lines().clear();
    test::waitFor(repository->saveSetting(QStringLiteral("country"), QStringLiteral("CH")));
    // The row held this same text under the other key; the save encrypts it anew under the
    // repository's own.
    test::waitFor(repository->saveSetting(QStringLiteral("region"), QStringLiteral("ZH")));
#ifndef NDEBUG
    // The cause is worded as in the read above, but the ending now says that the row is replaced.
    EXPECT_TRUE(test::LogCapture::lines().contains(
        QStringLiteral("W [crypto] app_settings[\"country\"]: INTEGRITÄTSFEHLER – wird überschrieben (Heilung)")));
#endif
    QStringList healed;
    for (const AppSettingEntity& setting : test::waitFor(repository->getSettings())) {
        healed.append(setting.key + u'=' + setting.value);
    }
    // The two saved keys are back, while "language" and "timegrid_owned" were not saved again and
    // stay left out.
    EXPECT_EQ(healed, (QStringList{"country=CH", "region=ZH", "seating_view_prefs={}"}));
}

TEST_F(SettingsRepositoryTest, SavingIsRefusedWhileTheAccountIsReadonly)
{
    // Stored before the account is locked, so there is a row that the refused save could damage.
    test::waitFor(repository->saveSetting(QStringLiteral("country"), QStringLiteral("DE")));
    const QString stored = storedCipherText(QStringLiteral("country"));
    test::waitFor(db->setReadonly(true));

    // AT differs from the stored DE, so the save cannot end early at the comparison. This call
    // would change a row, the next would add one.
    EXPECT_THROW(test::waitFor(repository->saveSetting(QStringLiteral("country"), QStringLiteral("AT"))),
                 ReadonlyModeException);
    EXPECT_THROW(test::waitFor(repository->saveSetting(QStringLiteral("region"), QStringLiteral("W"))),
                 ReadonlyModeException);
    EXPECT_EQ(storedCipherText(QStringLiteral("country")), stored);
    // Reading still works while writing is refused, and the refused region has left no row.
    EXPECT_EQ(test::waitFor(repository->getSettings()).size(), 1);
}

TEST_F(SettingsRepositoryTest, ARowInsertedWithoutItsTimeGetsNowAtWholeSeconds)
{
    using db::AppSettingsCompanion;
    // An insert must bring key and value; updated_at is not in the list, so it may be left out.
    EXPECT_EQ(AppSettingsCompanion().validateIntegrity(true),
              (QList<IntegrityProblem>{{QStringLiteral("key")}, {QStringLiteral("value")}}));

    const qint64 before = Instant::now().epochSeconds();
    // Goes past the repository and stores the value unencrypted. That is why the row is read back
    // by SQL below: getSettings would drop it.
    auto insert = insertCompanion<db::AppSettingsTable>(
        *db, AppSettingsCompanion::insert(QStringLiteral("retention_mode"), QStringLiteral("chiffrat")));
    test::waitFor(std::move(insert));
    const qint64 after = Instant::now().epochSeconds();

    const SqlRows rows = test::waitFor(db->select(QStringLiteral("SELECT * FROM app_settings")));
    ASSERT_EQ(rows.size(), 1);
    const Instant updated = db::AppSettingsTable::map(rows.first()).updatedAt;
    EXPECT_GE(updated.epochSeconds(), before);
    EXPECT_LE(updated.epochSeconds(), after);
    // The time filled in for the insert has no fraction of a second, just as the one a save
    // writes.
    EXPECT_EQ(updated.epochMicros() % 1'000'000, 0);
}

TEST_F(SettingsRepositoryTest, CallsInFlightOutliveTheRepository)
{
    test::waitFor(repository->saveSetting(QStringLiteral("country"), QStringLiteral("AT")));
    // Both calls are started and neither is awaited before the repository is destroyed. The
    // database outlives it, as the fixture owns it, so the test is about the calls no longer
    // needing the repository.
    auto saving = repository->saveSetting(QStringLiteral("region"), QStringLiteral("W"));
    auto reading = repository->getSettings();
    repository.reset();  // the session ended while both were waiting for the database

    test::waitFor(std::move(saving));
    const QList<AppSettingEntity> read = test::waitFor(std::move(reading));
    // The read may run before or after the save of the region, so the number of rows is open; the
    // country was stored before both.
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read.first().value, "AT");
    // The region is read from the row itself, which shows that the save was completed without its
    // repository.
    EXPECT_EQ(encryption->decryptField(storedCipherText(QStringLiteral("region")),
                                       FieldCryptoContext{QStringLiteral("region"), valueField}),
              "W");
}

TEST_F(SettingsRepositoryTest, TheRegionIsStoredWithItsCountryInOneTransaction)
{
    test::waitFor(repository->setRegion(QStringLiteral("DE"), QStringLiteral("BY")));
    const QString country = storedCipherText(QStringLiteral("country"));
    // The entries follow the order in which setRegion saves its rows, country first.
    EXPECT_EQ(outbox(), (QStringList{"app_settings/country", "app_settings/region"}));

    // The same country with a new region writes only the region row.
    test::waitFor(repository->setRegion(QStringLiteral("DE"), QStringLiteral("BW")));
    // The same cipher text means the country row was not written again.
    EXPECT_EQ(storedCipherText(QStringLiteral("country")), country);
    EXPECT_EQ(outbox(), (QStringList{"app_settings/country", "app_settings/region", "app_settings/region"}));

    // A region row the database refuses leaves the country as it was too.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER refuse_region BEFORE UPDATE ON app_settings "
                                             "WHEN NEW.key = 'region' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // A region row exists already, so saving it becomes an update and fires the trigger. By then
    // AT has been written in the same transaction, and the error must undo it.
    EXPECT_ANY_THROW(test::waitFor(repository->setRegion(QStringLiteral("AT"), QStringLiteral("9"))));
    EXPECT_EQ(storedCipherText(QStringLiteral("country")), country);
    QStringList stored;
    for (const AppSettingEntity& setting : test::waitFor(repository->getSettings())) {
        stored.append(setting.key + u'=' + setting.value);
    }
    EXPECT_EQ(stored, (QStringList{"country=DE", "region=BW"}));
    // Still the three entries from before: the one for the undone country is gone with its row.
    EXPECT_EQ(outbox().size(), 3);
}
