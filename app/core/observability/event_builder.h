#pragma once

#include "app/core/observability/client_options.h"
#include "packages/core/stack_trace.h"

#include <exception>
#include <optional>

namespace sorvantik {

// Turns one error into an event of the service's JSON format: the error and the chain of its
// causes as exception entries (innermost first, the reported error last, as the service expects),
// with their stacks, the scope's level, tags and context, and the client's default contexts.
class EventBuilder
{
public:
    explicit EventBuilder(const ClientOptions& options)
        : m_options(options)
    {
    }

    // hint receives the error objects in the order of the exception entries.
    ErrorEvent build(std::exception_ptr error, std::optional<StackTrace> stack, const EventScope& scope,
                     EventHint& hint) const;

    // The cause of an error: through the wrapper extractors, else a nested exception's.
    std::optional<ErrorCause> causeOf(const std::exception_ptr& error) const;

private:
    nlohmann::ordered_json exceptionEntry(const std::exception_ptr& error, const std::optional<StackTrace>& stack,
                                          const QString& mechanism, bool handled) const;
    nlohmann::ordered_json stacktrace(const StackTrace& stack) const;

    const ClientOptions& m_options;
};

}  // namespace sorvantik
