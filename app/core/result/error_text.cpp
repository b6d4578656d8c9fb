/*
 * Turns a caught exception into text, either raw through errorToString or as a German sentence for
 * the user through describeError. Since an exception pointer cannot be inspected directly, the
 * helpers rethrow it and sort it by what they catch. Each helper answers with nothing when it does
 * not apply, and describeError then tries the next one, down to a general sentence. Both public
 * functions are noexcept, so whatever goes wrong on the way must end in a fallback text.
 */
#include "app/core/result/error_text.h"

#include "app/core/database/sqlite_code.h"
#include "app/core/network/failures/api_exception.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/no_answer.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/network/failures/sync_format_unsupported_exception.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/result/error_wrappers.h"
#include "packages/core/app_error.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/crypto/decrypt_failure.h"

#include <optional>
#include <string>
#include <typeinfo>

namespace sorvantik {

namespace {

// Compares the dynamic type, so a subclass of E does not match and falls through to the later
// rows. The equal type is also what makes the static_cast valid.
template<typename E>
const E* exactly(const std::exception& error)
{
    return typeid(error) == typeid(E) ? static_cast<const E*>(&error) : nullptr;
}

// The rows of the table for an exception, first match wins.
std::optional<QString> describeException(const std::exception& error)
{
    if (exactly<DecryptFailure>(error)) {
        return QStringLiteral("Ein Eintrag konnte nicht entschlüsselt werden – beim nächsten Speichern heilt er sich.");
    }
    if (const auto* readonly = exactly<ReadonlyModeException>(error)) {
        return readonly->message();
    }
    if (const auto* unavailable = exactly<ServerUnavailableException>(error)) {
        return ServerUnavailableException::sentenceFor(unavailable->statusCode());
    }
    if (const auto* api = exactly<ApiException>(error)) {
        return api->serverMessage();
    }
    if (const auto* unauthorized = exactly<UnauthorizedException>(error)) {
        return unauthorized->message();
    }
    if (const auto* consent = exactly<ConsentVersionMismatchException>(error)) {
        return ConsentVersionMismatchException::sentenceFor(consent->mismatch());
    }
    if (exactly<SyncFormatUnsupportedException>(error)) {
        return QStringLiteral("Diese App-Version ist zu alt für die Daten auf dem Server. Bitte aktualisiere die App.");
    }
    // Stands after the exact types, so an error that has its own sentence keeps it even if this
    // check would accept it too.
    if (noAnswerReached(error)) {
        return QStringLiteral("Keine Verbindung – deine Daten auf diesem Gerät bleiben erhalten.");
    }
    return std::nullopt;
}

// The app's own faults carry the German sentence for the teacher.
std::optional<QString> ownMessage(const std::exception& error)
{
    // Unlike the table above, these casts accept subclasses as well. Other kinds of AppError are
    // left out, and an empty message counts as none, so the caller goes on to its next step.
    const auto* own = dynamic_cast<const AppError*>(&error);
    const bool german = dynamic_cast<const StateError*>(&error) != nullptr
                        || dynamic_cast<const ArgumentError*>(&error) != nullptr
                        || dynamic_cast<const FormatException*>(&error) != nullptr;
    if (own == nullptr || !german || own->message().isEmpty()) {
        return std::nullopt;
    }
    return own->message();
}

// What the teacher can do something about gets its own sentence; the rest is the database's fault.
QString sqliteSentence(int extendedCode)
{
    // SQLite's primary result codes (the low byte of the extended one).
    constexpr int readonly = 8;
    constexpr int full = 13;
    constexpr int cantOpen = 14;
    // The mask drops the extended part: 1032 is 4 * 256 + 8, which leaves 8 and gives the
    // write-protection sentence.
    switch (extendedCode & 0xff) {
    case full:
        return QStringLiteral("Der Speicher ist voll. Gib auf diesem Gerät Speicherplatz frei – deine Daten bleiben "
                              "erhalten, bis dahin wird nichts Neues gespeichert.");
    case readonly:
        return QStringLiteral("Die lokale Datenbank ist schreibgeschützt: Der Datenordner oder die Datei darf nicht "
                              "beschrieben werden. Prüfe die Zugriffsrechte und ob das Laufwerk schreibgeschützt "
                              "eingebunden ist.");
    case cantOpen:
        return QStringLiteral("Die lokale Datenbank kann nicht geöffnet werden. Prüfe, ob der Datenordner vorhanden "
                              "und beschreibbar ist.");
    default:
        return QStringLiteral("Die lokale Datenbank hat einen Fehler gemeldet.");
    }
}

// Covers values thrown as bare text, which are not std::exception and have no what(). An empty
// pointer or another type gives nothing; a thrown empty string still counts as text.
std::optional<QString> thrownText(const std::exception_ptr& error)
{
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const QString& text) {
        return text;
    } catch (const std::string& text) {
        return QString::fromStdString(text);
    } catch (const char* text) {
        return QString::fromUtf8(text);
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

QString errorToString(const std::exception_ptr& error) noexcept
{
    // Must come first, because rethrowing a null exception pointer is undefined behaviour.
    if (!error) {
        return QStringLiteral("unbekannter Fehler");
    }
    try {
        if (auto text = thrownText(error)) {
            return *text;
        }
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
    }
    return QStringLiteral("unbekannter Fehler");
}

// Looks at the innermost cause, so a wrapper does not hide the error that has a sentence. The
// order decides which text wins: thrown text, the table, the app's own message, then the database
// code.
QString describeError(const std::exception_ptr& error) noexcept
{
    try {
        const std::exception_ptr cause = innermostCause(error);
        if (auto text = thrownText(cause)) {
            return *text;
        }
        // This inner try swallows the rethrown error so that control reaches the database check
        // below. Without it, an exception with no sentence would go straight to the outer catch
        // and the general text.
        try {
            if (cause) {
                std::rethrow_exception(cause);
            }
        } catch (const std::exception& exception) {
            if (auto text = describeException(exception)) {
                return *text;
            }
            if (auto text = ownMessage(exception)) {
                return *text;
            }
        } catch (...) {
        }
        // Asked last, so an error that already had a sentence above does not get the database one.
        if (const auto code = sqliteExtendedCode(cause)) {
            return sqliteSentence(*code);
        }
    } catch (...) {
    }
    // Reached when nothing matched, and also when describing the error threw. Letting that second
    // exception out of a noexcept function would end the program.
    return QStringLiteral("Unerwarteter Fehler.");
}

}  // namespace sorvantik
