#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// Why WebUntis refused, in the order the texts for the teacher list them.
enum class UntisRejectionKind {
    // User name or password wrong.
    credentials,
    // The account may not read the timetable.
    noRight,
    // Server or school name wrong.
    unknownSchool,
    // WebUntis reports a fault; try later.
    serverError,
    // WebUntis does not accept the app's request.
    appRequest,
    // WebUntis releases no timetable for the period.
    dateNotAllowed,
    other,
};

QString nameOf(UntisRejectionKind kind);

// A refusal by WebUntis: its kind and the JSON-RPC error code or HTTP status. Only the code is
// stored; the kind is derived from it again.
struct UntisRejection
{
    UntisRejectionKind kind = UntisRejectionKind::other;
    std::optional<int> code;

    // Total: every code (and none) has a kind.
    static UntisRejection ofCode(std::optional<int> code);

    // "UntisRejection(noRight, code: -8509)"
    QString toString() const;

    friend bool operator==(const UntisRejection&, const UntisRejection&) = default;
};

}  // namespace sorvantik
