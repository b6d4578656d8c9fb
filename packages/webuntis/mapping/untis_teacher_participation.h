#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// A teacher element of a WebUntis period: the teacher's id and the teacher first planned for it.
struct UntisTeacherParticipation
{
    QString id;
    std::optional<QString> orgid;

    // {"id": …} with "orgid" only when present.
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const UntisTeacherParticipation&, const UntisTeacherParticipation&) = default;
};

}  // namespace sorvantik
