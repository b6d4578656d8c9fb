/*
 * Plays the sign-in side for network client tests: it hands out a mark the test can replace or
 * clear, and keeps reported failures in arrival order without acting on them.
 */
#pragma once

#include "app/core/network/sign_in_port.h"

#include <vector>

namespace sorvantik::test {

// A sign-in port that records what the client reports.
class FakeSignInPort final : public SignInPort
{
public:
    struct Report
    {
        AuthFailureCode code;
        SignInMark mark;
        QString token;
    };

    // Starts with a mark; reset it to answer with none.
    std::optional<SignInMark> current = SignInMark::next();
    std::vector<Report> reports;

    std::optional<SignInMark> mark() const override { return current; }
    QCoro::Task<void> handle(AuthFailureCode code, SignInMark mark, QString rejectedToken) override
    {
        reports.push_back(Report{code, mark, rejectedToken});
        co_return;
    }
};

}  // namespace sorvantik::test
