#pragma once

#include "app/core/teardown/teardown_record.h"
#include "packages/core/app_error.h"

#include <exception>
#include <variant>

namespace sorvantik {

// No record was waiting (or an unreadable one was dropped).
struct NoTeardownPending
{
};
// The record belonged to an earlier sign-in and was dropped without doing anything.
struct TeardownStale
{
};
// Every step of the record succeeded.
struct TeardownDone
{
    TeardownRecord record;
};
// A step failed; the record stays for the next opportunity.
struct TeardownIncomplete
{
    TeardownRecord record;
    StateError failure;
};

// What settling a teardown journal came to.
class TeardownSettled
{
public:
    using Outcome = std::variant<NoTeardownPending, TeardownStale, TeardownDone, TeardownIncomplete>;

    TeardownSettled(Outcome outcome)
        : m_outcome(std::move(outcome))
    {
    }

    const Outcome& outcome() const noexcept { return m_outcome; }
    // The record carried out (done or incomplete), or none.
    std::optional<TeardownRecord> ranRecord() const
    {
        if (const auto* done = std::get_if<TeardownDone>(&m_outcome)) {
            return done->record;
        }
        if (const auto* incomplete = std::get_if<TeardownIncomplete>(&m_outcome)) {
            return incomplete->record;
        }
        return std::nullopt;
    }
    // Only an incomplete teardown throws: its failure.
    void throwIfIncomplete() const
    {
        if (const auto* incomplete = std::get_if<TeardownIncomplete>(&m_outcome)) {
            throw incomplete->failure;
        }
    }

private:
    Outcome m_outcome;
};

// A begun revocation, to be settled on the teardown chain.
struct RevocationBegun
{
    TeardownRecord record;
};

// A sign-out could not begin (the token could not be read); nothing was changed.
class SignOutNotBegun : public AppError
{
public:
    SignOutNotBegun(std::exception_ptr cause, const QString& causeText)
        : AppError(QStringLiteral("SignOutNotBegun: ") + causeText)
        , m_cause(std::move(cause))
    {
    }
    const std::exception_ptr& cause() const noexcept { return m_cause; }

private:
    std::exception_ptr m_cause;
};

}  // namespace sorvantik
