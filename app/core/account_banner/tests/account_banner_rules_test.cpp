/*
 * Checks the rules behind the account banners without any QML: which bar a status and a quarantine
 * notice lead to, how a failed consent is worded, how high the documents area is, and which
 * entries a decrypt notice produces. Table rows carry a name that SCOPED_TRACE adds to a failure
 * message. Fixed German sentences are spelled out, so a change of wording has to be made here as
 * well. The only shared state is the process-wide decrypt store, which the last fixture looks
 * after.
 */
#include "app/core/account_banner/access_bar_data.h"
#include "app/core/account_banner/consent_dialog.h"
#include "app/core/account_banner/decrypt_notice_providers.h"
#include "app/core/network/failures/api_exception.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/result/error_text.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/injection/container.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString kConnection = QStringLiteral("Die Bestätigung benötigt eine Internetverbindung.");
const QString kOutdated = QStringLiteral("Diese App-Version führt veraltete Rechtstexte – bitte aktualisiere die App "
                                         "(im Browser: Seite neu laden) und stimme dann erneut zu.");

QuarantineNotice quarantined(int64_t count)
{
    return QuarantineNotice{QuarantineSyncFailed{count}};
}

TEST(AccessBarDataTest, TheFirstMatchingRuleWins)
{
    const Instant deletion = Instant::utc(2026, 7, 3);
    const QuarantineNotice none{QuarantineNone{}};
    // One and twelve, because the sentence changes its noun and its verb with the number: "1
    // Änderung konnte", but "12 Änderungen konnten".
    const QuarantineNotice one = quarantined(1);
    const QuarantineNotice twelve = quarantined(12);
    struct Case
    {
        const char* name;
        AccessStatus status;
        // A pointer, so that a row can pass null for a value that has not arrived yet.
        const QuarantineNotice* quarantine;
        // A row without a text expects no bar at all; its tone and action are then not compared.
        std::optional<QString> text;
        AccessBarTone tone;
        AccessBarAction action;
    };
    // The date is expected without leading zeros, so 3 July 2026 reads 3.7.2026.
    const QString deletionText = QStringLiteral("Löschung dieses Kontos vorgemerkt für 3.7.2026 – abbrechen über den "
                                                "Link in der Mail oder in deiner Kontoverwaltung.");
    const QString consentText = QStringLiteral("Aktualisierte AGB – bitte zustimmen, um weiter zu bearbeiten.");
    const QString privacyText = QStringLiteral("Aktualisierte Datenschutzerklärung.");
    // The order under test is deletion, consent, quarantine, privacy notice. Rows that overlap
    // also set the trigger of a lower rule, so swapping two neighbouring rules makes one fail. The
    // second flag asks for consent only while the first is false: (false, true, false) gives the
    // consent bar, whereas (true, true, true) gives the privacy notice.
    const Case cases[] = {
        {"deletion hides the consent", AccessStatus(false, true, true, deletion), &twelve, deletionText,
         AccessBarTone::error, AccessBarAction::none},
        {"consent beats quarantine", AccessStatus(false, true, false, std::nullopt), &one, consentText,
         AccessBarTone::error, AccessBarAction::consentZustimmen},
        {"one quarantined entry", AccessStatus(), &one,
         QStringLiteral("1 Änderung konnte nicht synchronisiert werden."), AccessBarTone::warning,
         AccessBarAction::retry},
        {"twelve quarantined entries beat the privacy notice", AccessStatus(true, false, true, std::nullopt), &twelve,
         QStringLiteral("12 Änderungen konnten nicht synchronisiert werden."), AccessBarTone::warning,
         AccessBarAction::retry},
        {"full access with both flags shows the privacy notice", AccessStatus(true, true, true, std::nullopt), &none,
         privacyText, AccessBarTone::info, AccessBarAction::consentVerstanden},
        {"no quarantine value yet counts as none", AccessStatus(true, false, true, std::nullopt), nullptr, privacyText,
         AccessBarTone::info, AccessBarAction::consentVerstanden},
        {"nothing to say", AccessStatus(), &none, std::nullopt, AccessBarTone::info, AccessBarAction::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AccessBarData> data = accessBarDataFor(c.status, c.quarantine);
        // An ASSERT, because the block below dereferences the row's text whenever there is data;
        // on a mismatch the test has to end first.
        ASSERT_EQ(data.has_value(), c.text.has_value());
        if (data) {
            EXPECT_EQ(data->text, *c.text);
            EXPECT_EQ(data->tone, c.tone);
            EXPECT_EQ(data->action, c.action);
            EXPECT_FALSE(data->icon.isEmpty());
        }
    }
}

// Only a lost connection or a time-out asks for the internet; a refusal or a server fault is
// described as it is, and a version mismatch gets its sentence.
TEST(ConsentFailureTest, OnlyLostConnectionsAskForTheInternet)
{
    // The generic parameter keeps the concrete type of each error, which is what consentFailureOf
    // tells apart. A parameter of a common base type would slice the exception before it is
    // stored.
    const auto of = [](auto error) { return consentFailureOf(std::make_exception_ptr(error)); };
    // Held in variables because the same exception goes into consentFailureOf and, for the
    // expected text, into describeError.
    const std::exception_ptr forbidden =
        std::make_exception_ptr(ApiException(QStringLiteral("Zugriff verweigert"), 403));
    const std::exception_ptr serverFault = std::make_exception_ptr(ServerUnavailableException(500));
    struct Case
    {
        const char* name;
        ConsentFailure failure;
        ConsentFailure expected;
    };
    // A ConsentClientAhead mismatch names the document concerned, falls back to a general wording
    // for the imprint, and offers no update. The outdated and the unknown direction share one
    // sentence and do offer it.
    const Case cases[] = {
        {"no connection", of(HttpClientException(QStringLiteral("Verbindung abgelehnt"))), {kConnection, false}},
        {"time-out", of(TimeoutException(QStringLiteral("Zeit abgelaufen"))), {kConnection, false}},
        {"403", consentFailureOf(forbidden), {describeError(forbidden), false}},
        {"500", consentFailureOf(serverFault), {describeError(serverFault), false}},
        {"server ahead on the terms",
         of(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::terms})),
         {QStringLiteral("Die neuen Nutzungsbedingungen werden gerade ausgerollt – bitte in Kürze erneut zustimmen. "
                         "Ein Update hilft hier nicht."),
          false}},
        {"server ahead on the privacy notice",
         of(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::privacy})),
         {QStringLiteral("Die neue Datenschutzerklärung wird gerade ausgerollt – bitte in Kürze erneut zustimmen. Ein "
                         "Update hilft hier nicht."),
          false}},
        {"server ahead on the imprint",
         of(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::impressum})),
         {QStringLiteral("Eine neue Rechtstext-Fassung wird gerade ausgerollt – bitte in Kürze erneut zustimmen. Ein "
                         "Update hilft hier nicht."),
          false}},
        {"app outdated", of(ConsentVersionMismatchException(ConsentClientOutdated{})), {kOutdated, true}},
        {"direction unknown", of(ConsentVersionMismatchException(ConsentDirectionUnknown{})), {kOutdated, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure, c.expected);
    }
    // The two rows above take their expected text from describeError, so they would pass even if
    // it returned the connection sentence. These checks rule that out.
    EXPECT_NE(consentFailureOf(forbidden).text, kConnection);
    EXPECT_NE(consentFailureOf(serverFault).text, kConnection);
}

TEST(ConsentDialogTest, TheDocumentsAreaIsFortyFivePercentOfTheWindowWithinItsBounds)
{
    // 45 % of 300 is 135, raised to 200; of 800 it is 360 and stays; of 2000 it is 900, cut to
    // 460.
    EXPECT_EQ(consentDocumentsHeight(300), 200);
    EXPECT_EQ(consentDocumentsHeight(800), 360);
    EXPECT_EQ(consentDocumentsHeight(2000), 460);
}

class DecryptNoticeBannerTest : public ::testing::Test
{
protected:
    // Reset on both sides of a test: first to drop what earlier code in the process reported,
    // afterwards so that nothing reaches a later test.
    void SetUp() override { decryptNotices().reset(); }
    void TearDown() override { decryptNotices().reset(); }

    // Flattens each entry to "text | detail [action]" and leaves out the parts it lacks, so
    // comparing two string lists covers the number, the order and the wording of the entries at
    // once.
    static QStringList texts(const DecryptNotice& notice)
    {
        QStringList shown;
        for (const BannerSpec& spec : decryptNoticeSpecs(notice, QColor(Qt::red), [] {})) {
            // std::get throws for an entry of another kind, which fails the test instead of
            // skipping the entry.
            const auto& action = std::get<ActionSpec>(spec.kind);
            shown.append(action.text.regular
                         + (action.detail ? QStringLiteral(" | ") + action.detail->regular : QString())
                         + (action.action ? QStringLiteral(" [") + action.action->label.regular + QStringLiteral("]")
                                          : QString()));
        }
        return shown;
    }
};

TEST_F(DecryptNoticeBannerTest, TheEntriesCountTheRowsOfAllTables)
{
    struct Case
    {
        const char* name;
        DecryptNotice notice;
        QStringList expected;
    };
    // The numbers after the table name are foreign, newer and damaged rows, the last being
    // optional. Counts add up across tables, so 2 foreign students and 1 foreign grade give 3
    // entries. A second call for the same table replaces its counts, which is how the zero report
    // clears it. In the damaged row grades come before students although they were added later.
    const Case cases[] = {
        {"foreign rows of two tables",
         DecryptNotice().withTable("students", 2, 0).withTable("grades", 1, 0),
         {QStringLiteral("3 Einträge nicht entschlüsselbar | Abmelden und neu anmelden")}},
        {"one newer row",
         DecryptNotice().withTable("grades", 0, 1),
         {QStringLiteral("1 Eintrag braucht ein App-Update [Aktualisieren]")}},
        {"two newer rows, then one foreign",
         DecryptNotice().withTable("grades", 0, 1).withTable("students", 1, 1),
         {QStringLiteral("2 Einträge brauchen ein App-Update [Aktualisieren]"),
          QStringLiteral("1 Eintrag nicht entschlüsselbar | Abmelden und neu anmelden")}},
        {"a zero report clears its table", DecryptNotice().withTable("grades", 2, 0).withTable("grades", 0, 0), {}},
        // Damaged rows are counted too, by kind, so none of them is left out in silence.
        {"damaged rows of two kinds after a foreign one",
         DecryptNotice().withTable("students", 1, 0, 1).withTable("grades", 0, 0, 2),
         {QStringLiteral("1 Eintrag nicht entschlüsselbar | Abmelden und neu anmelden"),
          QStringLiteral("3 Einträge nicht lesbar (Noten: 2, Lernende: 1) | Beschädigt gespeichert – sie erscheinen "
                         "wieder, sobald sie neu gespeichert werden")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(c.notice), c.expected);
    }
}

TEST_F(DecryptNoticeBannerTest, TheProviderFollowsTheStoreUntilTheLastTableIsClear)
{
    Container container;
    // This read builds the provider while the store is still empty, so the reads below show that
    // reports made after the build come through.
    EXPECT_TRUE(container.read(decryptNoticeProvider).isEmpty());
    // Here the table comes last, after the foreign and the newer rows; withTable takes it first.
    decryptNotices().report(0, 1, QStringLiteral("grades"));
    decryptNotices().report(2, 0, QStringLiteral("students"));
    EXPECT_EQ(texts(container.read(decryptNoticeProvider)),
              (QStringList{QStringLiteral("1 Eintrag braucht ein App-Update [Aktualisieren]"),
                           QStringLiteral("2 Einträge nicht entschlüsselbar | Abmelden und neu anmelden")}));
    // A table with foreign rows only leaves the other table's newer rows alone.
    decryptNotices().report(1, 0, QStringLiteral("students"));
    EXPECT_EQ(container.read(decryptNoticeProvider).newerFormatRows(), 1);
    // A zero report clears only its own table, so it takes both before the notice is empty.
    decryptNotices().report(0, 0, QStringLiteral("grades"));
    decryptNotices().report(0, 0, QStringLiteral("students"));
    EXPECT_TRUE(container.read(decryptNoticeProvider).isEmpty());
}

}  // namespace
}  // namespace sorvantik
