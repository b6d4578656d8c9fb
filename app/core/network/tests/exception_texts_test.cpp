/*
 * Pins the exact German wording of three exception types, including where the status code shows up
 * in it.
 */
#include "app/core/network/failures/api_exception.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(ExceptionTextsTest, StatusCodesAppearInTheText)
{
    EXPECT_EQ(ApiException(QStringLiteral("Ungültige Eingabe"), 422).message(),
              QStringLiteral("Ungültige Eingabe (HTTP 422)"));
    // The suffix belongs to message() alone; serverMessage() returns the text as it was passed in,
    // and without a status no suffix is added.
    EXPECT_EQ(ApiException(QStringLiteral("Ungültige Eingabe"), 422).serverMessage(),
              QStringLiteral("Ungültige Eingabe"));
    EXPECT_EQ(ApiException(QStringLiteral("Ungültige Eingabe")).message(), QStringLiteral("Ungültige Eingabe"));
    // The wording depends on the code: 429 speaks of a failed request, 500 of a server that cannot
    // be reached.
    EXPECT_EQ(ServerUnavailableException(429).message(),
              QStringLiteral("Die Anfrage ist fehlgeschlagen. Bitte in einem Moment erneut versuchen. (HTTP 429)"));
    EXPECT_EQ(ServerUnavailableException(500).message(),
              QStringLiteral("Der Server ist gerade nicht erreichbar. Bitte in einem Moment erneut versuchen. "
                             "(HTTP 500)"));
    // This text ends in "(409)" without "HTTP", unlike the others.
    EXPECT_EQ(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::privacy}).message(),
              QStringLiteral("Die neue Datenschutzerklärung wird gerade ausgerollt – bitte in Kürze erneut "
                             "zustimmen. Ein Update hilft hier nicht. (409)"));
}

}  // namespace
}  // namespace sorvantik
