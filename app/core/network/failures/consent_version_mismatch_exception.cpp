/*
 * Chooses the sentence shown after a version mismatch: waiting helps when the app is ahead of the
 * server, updating otherwise. The constructor adds the status to that sentence, while sentenceFor
 * returns it without.
 */
#include "app/core/network/failures/consent_version_mismatch_exception.h"

namespace sorvantik {

namespace {

QString rolloutSentence(LegalDocId document)
{
    switch (document) {
    case LegalDocId::terms:
        return QStringLiteral("Die neuen Nutzungsbedingungen werden gerade ausgerollt – bitte in Kürze erneut "
                              "zustimmen. Ein Update hilft hier nicht.");
    case LegalDocId::privacy:
        return QStringLiteral("Die neue Datenschutzerklärung wird gerade ausgerollt – bitte in Kürze erneut "
                              "zustimmen. Ein Update hilft hier nicht.");
    case LegalDocId::impressum:
        // The imprint has no sentence of its own and shares the general one below, which also
        // serves a value outside the enum.
        break;
    }
    return QStringLiteral("Eine neue Rechtstext-Fassung wird gerade ausgerollt – bitte in Kürze erneut "
                          "zustimmen. Ein Update hilft hier nicht.");
}

}  // namespace

ConsentVersionMismatchException::ConsentVersionMismatchException(ConsentMismatch mismatch)
    : AppError(sentenceFor(mismatch) + QStringLiteral(" (409)"))
    , m_mismatch(mismatch)
{
}

QString ConsentVersionMismatchException::sentenceFor(const ConsentMismatch& mismatch)
{
    if (const auto* ahead = std::get_if<ConsentClientAhead>(&mismatch)) {
        return rolloutSentence(ahead->document);
    }
    // An unknown direction ends here too, so the advice to update is the default when the versions
    // could not be compared.
    return QStringLiteral("Diese App-Version führt veraltete Rechtstexte – bitte aktualisiere die App (im "
                          "Browser: Seite neu laden) und stimme dann erneut zu.");
}

}  // namespace sorvantik
