/*
 * Checks which sentence describeError gives for each kind of error and how far wrapper exceptions
 * are looked through on the way. One table test pairs an error with its exact sentence and runs
 * all pairs through the same assertion. The other tests build layers of ProviderException with
 * wrapped() and check the step limit, the match by exact type and the identity of the cause that
 * comes out. sqliteFailure() serves as the innermost error wherever a recognisable sentence is
 * needed.
 */
#include "app/core/database/database_file_errors.h"
#include "app/core/database/schema_wall_error.h"
#include "app/core/network/failures/api_exception.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/failures/http_client_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/network/failures/sync_format_unsupported_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/result/error_text.h"
#include "app/core/result/error_wrappers.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/injection/provider_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvantik {
namespace {

// Expected for an SQLite error whose code has no sentence of its own, here 2067; the codes 13, 14
// and 1032 get more specific sentences in the table.
const QString kDatabase = QStringLiteral("Die lokale Datenbank hat einen Fehler gemeldet.");
// The fallback sentence, expected among others for a null pointer, a thrown int and a plain
// AppError, whose own message must not be shown.
const QString kUnexpected = QStringLiteral("Unerwarteter Fehler.");

// A plain runtime_error that only its text marks as an SQLite error. The same type with the
// pattern further inside the text is expected to give kUnexpected, so the start of the text
// decides, not the type.
std::exception_ptr sqliteFailure()
{
    return std::make_exception_ptr(std::runtime_error("SqliteException(2067): UNIQUE constraint failed: x.id"));
}

// The error inside the given number of state-container wrappers.
std::exception_ptr wrapped(std::exception_ptr inner, int times)
{
    // Each pass adds one layer: with times = 2 the result is p1 around p0 around the original
    // error, and with times = 0 inner comes back untouched.
    for (int i = 0; i < times; ++i) {
        try {
            std::rethrow_exception(inner);
        } catch (...) {
            // The wrapper must be built inside the handler: inner is not passed to it, so it can
            // take its cause only from the exception being handled at that moment.
            inner = std::make_exception_ptr(ProviderException(QStringLiteral("p%1").arg(i), StackTrace()));
        }
    }
    return inner;
}

// A subclass of HttpClientException, so its table row checks that a derived type gets the sentence
// of its base, unlike the wrapper table, which compares exact types.
class NetworkDown final : public HttpClientException
{
public:
    NetworkDown()
        : HttpClientException(QStringLiteral("Connection refused"))
    {
    }
};

struct Row
{
    // Added to the failure message, because every row goes through the same assertion and the line
    // number alone would not tell which one failed.
    const char* what;
    std::exception_ptr error;
    QString expected;
};

TEST(DescribeErrorTest, TableOfKinds)
{
    // The common tail of the three client-ahead sentences. Each row puts its own subject and verb
    // in front, as "werden" for the plural terms and "wird" for the other two must agree with the
    // noun.
    const QString rollout =
        QStringLiteral(" gerade ausgerollt – bitte in Kürze erneut zustimmen. Ein Update hilft hier nicht.");
    // Rows that look alike differ in what decides the sentence: 429 and 503 share one exception
    // type but not the text, while ApiException and UnauthorizedException pass their own message
    // through. 1032 is an extended SQLite code whose low byte, 1032 - 4 * 256 = 8, is the primary
    // code for read-only.
    const std::vector<Row> rows{
        {"decryption", std::make_exception_ptr(DecryptFailure(DecryptCorrupt{QStringLiteral("tag")})),
         QStringLiteral("Ein Eintrag konnte nicht entschlüsselt werden – beim nächsten Speichern heilt er sich.")},
        {"read-only", std::make_exception_ptr(ReadonlyModeException()), ReadonlyModeException::text()},
        {"429", std::make_exception_ptr(ServerUnavailableException(429)),
         QStringLiteral("Die Anfrage ist fehlgeschlagen. Bitte in einem Moment erneut versuchen.")},
        {"503", std::make_exception_ptr(ServerUnavailableException(503)),
         QStringLiteral("Der Server ist gerade nicht erreichbar. Bitte in einem Moment erneut versuchen.")},
        {"api", std::make_exception_ptr(ApiException(QStringLiteral("E-Mail bereits vergeben"), 409)),
         QStringLiteral("E-Mail bereits vergeben")},
        {"unauthorized", std::make_exception_ptr(UnauthorizedException(QStringLiteral("Sitzung abgelaufen"))),
         QStringLiteral("Sitzung abgelaufen")},
        {"consent outdated", std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientOutdated{})),
         QStringLiteral("Diese App-Version führt veraltete Rechtstexte – bitte aktualisiere die App (im Browser: "
                        "Seite neu laden) und stimme dann erneut zu.")},
        {"consent unknown", std::make_exception_ptr(ConsentVersionMismatchException(ConsentDirectionUnknown{})),
         QStringLiteral("Diese App-Version führt veraltete Rechtstexte – bitte aktualisiere die App (im Browser: "
                        "Seite neu laden) und stimme dann erneut zu.")},
        {"terms ahead", std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::terms})),
         QStringLiteral("Die neuen Nutzungsbedingungen werden") + rollout},
        {"privacy ahead",
         std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::privacy})),
         QStringLiteral("Die neue Datenschutzerklärung wird") + rollout},
        {"impressum ahead",
         std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::impressum})),
         QStringLiteral("Eine neue Rechtstext-Fassung wird") + rollout},
        {"sync format", std::make_exception_ptr(SyncFormatUnsupportedException()),
         QStringLiteral("Diese App-Version ist zu alt für die Daten auf dem Server. Bitte aktualisiere die App.")},
        {"network, derived kind", std::make_exception_ptr(NetworkDown()),
         QStringLiteral("Keine Verbindung – deine Daten auf diesem Gerät bleiben erhalten.")},
        {"time-out", std::make_exception_ptr(TimeoutException(QStringLiteral("15 s"))),
         QStringLiteral("Keine Verbindung – deine Daten auf diesem Gerät bleiben erhalten.")},
        {"sqlite code", sqliteFailure(), kDatabase},
        {"disk full", std::make_exception_ptr(std::runtime_error("SqliteException(13): database or disk is full")),
         QStringLiteral("Der Speicher ist voll. Gib auf diesem Gerät Speicherplatz frei – deine Daten bleiben "
                        "erhalten, bis dahin wird nichts Neues gespeichert.")},
        {"read-only file", std::make_exception_ptr(std::runtime_error("SqliteException(1032): attempt to write")),
         QStringLiteral("Die lokale Datenbank ist schreibgeschützt: Der Datenordner oder die Datei darf nicht "
                        "beschrieben werden. Prüfe die Zugriffsrechte und ob das Laufwerk schreibgeschützt "
                        "eingebunden ist.")},
        {"cannot open", std::make_exception_ptr(std::runtime_error("SqliteException(14): unable to open")),
         QStringLiteral("Die lokale Datenbank kann nicht geöffnet werden. Prüfe, ob der Datenordner vorhanden und "
                        "beschreibbar ist.")},
        {"sqlite pattern not at the start",
         std::make_exception_ptr(std::runtime_error("Fehler: SqliteException(2067): x")), kUnexpected},
        {"thrown text", std::make_exception_ptr(QStringLiteral("Bitte zuerst speichern.")),
         QStringLiteral("Bitte zuerst speichern.")},
        {"thrown std::string", std::make_exception_ptr(std::string("Text")), QStringLiteral("Text")},
        // The app's own faults carry the sentence for the teacher.
        {"own state error",
         std::make_exception_ptr(StateError(QStringLiteral("Der Datenordner der App kann nicht angelegt werden."))),
         QStringLiteral("Der Datenordner der App kann nicht angelegt werden.")},
        {"schema wall", std::make_exception_ptr(SchemaWallError(17, 16)), SchemaWallError(17, 16).message()},
        {"foreign file", std::make_exception_ptr(ForeignDatabaseError(QStringLiteral("/daten/sorvantik_v2.sqlite"))),
         ForeignDatabaseError(QStringLiteral("/daten/sorvantik_v2.sqlite")).message()},
        {"argument", std::make_exception_ptr(ArgumentError(QStringLiteral("Die Note fehlt."), QStringLiteral("value"))),
         QStringLiteral("Die Note fehlt.")},
        {"other AppError", std::make_exception_ptr(AppError(QStringLiteral("intern"))), kUnexpected},
        {"not an exception at all", std::make_exception_ptr(42), kUnexpected},
        {"nothing", nullptr, kUnexpected},
    };
    for (const Row& row : rows) {
        // Converted to std::string (UTF-8) so that a mismatch prints both sentences as readable
        // text.
        EXPECT_EQ(describeError(row.error).toStdString(), row.expected.toStdString()) << row.what;
    }
}

TEST(DescribeErrorTest, LooksThroughAtMostFourWrappers)
{
    EXPECT_EQ(describeError(wrapped(sqliteFailure(), 2)), kDatabase);
    // Four wrappers use up exactly the four allowed steps: p3, p2, p1 and p0 come off and the
    // SQLite error is left. With five, p4 to p1 come off and p0 remains, which has no sentence of
    // its own.
    EXPECT_EQ(describeError(wrapped(sqliteFailure(), 4)), kDatabase);
    // The fifth wrapper is what is described.
    EXPECT_EQ(describeError(wrapped(sqliteFailure(), 5)), kUnexpected);
    // A cause need not be a std::exception: innerCause on the thrown QString ends in its catch-all
    // and returns none, so the text itself is the innermost error.
    EXPECT_EQ(describeError(wrapped(std::make_exception_ptr(QStringLiteral("Text")), 1)), QStringLiteral("Text"));
}

TEST(ErrorWrappersTest, InnerCausesByExactType)
{
    const auto inner = std::make_exception_ptr(StateError(QStringLiteral("innen")));
    const auto outer = wrapped(inner, 1);
    const auto cause = innerCause(outer);
    ASSERT_TRUE(cause.has_value());
    // Equal exception_ptr values refer to the same exception object, so this is stricter than
    // comparing messages.
    EXPECT_EQ(cause->error, inner);
    EXPECT_FALSE(innerCause(inner).has_value());
    // Three steps remove the three layers; the fourth finds no table entry for StateError and ends
    // the loop.
    EXPECT_EQ(innermostCause(wrapped(inner, 3)), inner);

    // A subclass of a wrapper is not unwrapped.
    class SpecialFailure final : public ProviderException
    {
    public:
        using ProviderException::ProviderException;
    };
    std::exception_ptr special;
    try {
        std::rethrow_exception(inner);
    } catch (...) {
        // Built inside a handler as in wrapped(), so that it has a cause to offer and only its
        // type can be the reason why nothing is unwrapped.
        special = std::make_exception_ptr(SpecialFailure(QStringLiteral("s"), StackTrace()));
    }
    EXPECT_FALSE(innerCause(special).has_value());
    // When the first step finds no cause, the pointer passed in comes back unchanged.
    EXPECT_EQ(innermostCause(special), special);
}

}  // namespace
}  // namespace sorvantik
