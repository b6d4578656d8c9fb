/*
 * Sorts the failed rows of one read into four kinds and turns the counts into log lines and a
 * notice. skipped() takes one failed row at a time and only collects, apart from a debug line for
 * a corrupt or otherwise unreadable one. finish() comes after the last row, warns and reports the
 * totals under the label. No count is ever reset, so a tally serves a single read.
 */
#include "app/core/utils/tolerant_row_map.h"

#include "packages/crypto/cipher_version.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/observability/app_logger.h"

#include <optional>

namespace sorvantik {

namespace {

// Joins lambdas into one visitor by inheriting the call operator of each. std::visit then does not
// compile if an alternative of the outcome has no matching handler.
template<typename... Fs>
struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template<typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

RowSkipTally::RowSkipTally(QString label)
    : m_label(std::move(label))
{
}

void RowSkipTally::skipped(const QString& rowId, std::exception_ptr error)
{
    const QString idText = QStringLiteral(" (id=") + rowId + u')';
    std::optional<DecryptOutcome> outcome;
    try {
        // An exception_ptr hides its type, so it is rethrown to be caught by type; it must not be
        // null. Anything but a DecryptFailure leaves outcome empty and counts as unreadable.
        std::rethrow_exception(error);
    } catch (const DecryptFailure& failure) {
        outcome = failure.outcome();
    } catch (...) {
    }
    const auto unreadable = [&] {
        AppLogger::debug(m_label + QStringLiteral(": Zeile unlesbar übersprungen") + idText, LogArea::crypto);
        ++m_other;
    };
    if (!outcome) {
        unreadable();
        return;
    }
    std::visit(Overloaded{
                   [&](const DecryptForeignKey& foreign) {
                       // Names each key once, in the order of first sight, while the count below
                       // grows with every such row.
                       if (!m_foreignKeyIds.contains(foreign.keyId)) {
                           m_foreignKeyIds.append(foreign.keyId);
                       }
                       ++m_foreign;
                   },
                   [&](const DecryptUnsupportedFormat& newer) {
                       if (!m_newerVersions.contains(newer.version)) {
                           m_newerVersions.append(newer.version);
                       }
                       ++m_newer;
                   },
                   [&](const DecryptCorrupt&) {
                       AppLogger::debug(m_label + QStringLiteral(": Zeile INTEGRITÄTSFEHLER") + idText,
                                        LogArea::crypto);
                       ++m_corrupt;
                   },
                   [&](const DecryptOk&) { unreadable(); },
               },
               *outcome);
}

void RowSkipTally::finish() const
{
    if (!m_foreignKeyIds.isEmpty()) {
        // An unknown key id is also what one damaged header byte gives: no blame on the device's key.
        AppLogger::warn(m_label
                            + QStringLiteral(": Zeilen übersprungen – unbekannter Schlüssel oder beschädigter Text (")
                            + m_foreignKeyIds.join(QStringLiteral(", ")) + QStringLiteral(")"),
                        LogArea::crypto);
    }
    if (!m_newerVersions.isEmpty()) {
        QStringList versions;
        for (int version : m_newerVersions) {
            versions.append(QString::number(version));
        }
        AppLogger::warn(m_label + QStringLiteral(": Zeilen in einer NEUEREN Chiffrat-Version übersprungen (")
                            + versions.join(QStringLiteral(", ")) + QStringLiteral(", diese App kennt ")
                            + QString::number(kCipherVersion)
                            + QStringLiteral("). Die Daten sind in Ordnung – diese App ist zu alt."),
                        LogArea::crypto);
    }
    // The sum covers all four kinds, so this line also follows the specific warnings: one foreign
    // row gives the key warning and this one.
    if (m_corrupt + m_foreign + m_newer + m_other > 0) {
        AppLogger::warn(m_label + QStringLiteral(": unlesbare Zeile(n) übersprungen (heilen beim nächsten Write)"),
                        LogArea::crypto);
    }
    // A damaged row is never left out in silence: it is counted for the teacher as well.
    decryptNotices().report(m_foreign, m_newer, m_corrupt + m_other, m_label);
}

}  // namespace sorvantik
