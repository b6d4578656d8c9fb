/*
 * Sorts a decode error by throwing it again and looking at the outcome inside a DecryptFailure. A
 * normal return is the permission to overwrite; the other paths leave by exception.
 */
#include "app/features/grades/data/unreadable_row.h"

#include "packages/core/app_error.h"
#include "packages/crypto/decrypt_failure.h"

namespace sorvantik {

void allowOverwriteOfUnreadable(std::exception_ptr error, const QString& what)
{
    try {
        // The pointer must hold an error, since rethrowing a null one is undefined. Errors of
        // other types pass the handler below and reach the caller.
        std::rethrow_exception(error);
    } catch (const DecryptFailure& failure) {
        if (std::holds_alternative<DecryptCorrupt>(failure.outcome())) {
            return;
        }
        if (std::holds_alternative<DecryptForeignKey>(failure.outcome())) {
            throw StateError(
                what
                + QStringLiteral(" ist mit einem anderen Schlüssel verschlüsselt und wird nicht "
                                 "überschrieben. Sie wird lesbar, sobald dieses Gerät den Schlüssel hat."));
        }
        throw StateError(what
                         + QStringLiteral(" stammt aus einer neueren App-Version und wird nicht überschrieben. "
                                          "Bitte die App aktualisieren."));
    }
}

}  // namespace sorvantik
