#pragma once

#include "packages/sync/sync_record_json.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The member `key` of a JSON object when it is a text; none for anything else.
inline std::optional<QString> textMember(const SyncRecordJson& object, const char* key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace sorvantik
