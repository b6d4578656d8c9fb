/*
 * Sorts WebUntis error codes and HTTP statuses into rejection kinds and writes kinds and
 * rejections as text. ofCode tries the exact codes first, then the two server error ranges, and
 * falls back to other.
 */
#include "packages/webuntis/untis_rejection.h"

namespace sorvantik {

QString nameOf(UntisRejectionKind kind)
{
    switch (kind) {
    case UntisRejectionKind::credentials:
        return QStringLiteral("credentials");
    case UntisRejectionKind::noRight:
        return QStringLiteral("noRight");
    case UntisRejectionKind::unknownSchool:
        return QStringLiteral("unknownSchool");
    case UntisRejectionKind::serverError:
        return QStringLiteral("serverError");
    case UntisRejectionKind::appRequest:
        return QStringLiteral("appRequest");
    case UntisRejectionKind::dateNotAllowed:
        return QStringLiteral("dateNotAllowed");
    case UntisRejectionKind::other:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("other");
}

UntisRejection UntisRejection::ofCode(std::optional<int> code)
{
    // JSON-RPC codes are negative and HTTP statuses positive, so one switch can serve both without
    // a clash.
    const auto kindOf = [](std::optional<int> value) {
        if (!value) {
            return UntisRejectionKind::other;
        }
        const int c = *value;
        switch (c) {
        case 401:
        case -8504:
            return UntisRejectionKind::credentials;
        case 403:
        case -8509:
            return UntisRejectionKind::noRight;
        case 404:
        case -8500:
            return UntisRejectionKind::unknownSchool;
        case -32700:
        case -32600:
        case -32601:
        case -32602:
            return UntisRejectionKind::appRequest;
        case -7004:
            return UntisRejectionKind::dateNotAllowed;
        // 429 and -32603 lie outside both ranges tested below and so need their own cases.
        case 429:
        case -32603:
        // No current school year: a fault of the server between two years.
        case -8998:
            return UntisRejectionKind::serverError;
        default:
            break;
        }
        // Both ranges include their ends: 503 and -32050 become serverError, while 418 matches
        // nothing and becomes other.
        if ((c >= 500 && c <= 599) || (c >= -32099 && c <= -32000)) {
            return UntisRejectionKind::serverError;
        }
        return UntisRejectionKind::other;
    };
    // The code is kept even when the kind is other, so a stored code gives the same rejection
    // again.
    return UntisRejection{kindOf(code), code};
}

QString UntisRejection::toString() const
{
    return QStringLiteral("UntisRejection(") + nameOf(kind) + QStringLiteral(", code: ")
           + (code ? QString::number(*code) : QStringLiteral("null")) + u')';
}

}  // namespace sorvantik
