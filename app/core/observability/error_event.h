#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <vector>

namespace sorvantik {

// An event in the error-reporting service's JSON format.
using ErrorEvent = nlohmann::ordered_json;

// What the client knows besides the event: the error objects behind the event's exception
// entries, in the order of "exception"."values".
struct EventHint
{
    std::vector<std::exception_ptr> exceptions;
};

}  // namespace sorvantik
