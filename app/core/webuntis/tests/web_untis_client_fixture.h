#pragma once

#include "app/core/webuntis/web_untis_service.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"
#include "tests/support/webuntis_stand_in.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik::test {

// An idle timer the test fires: due once the manual clock reaches its deadline.
class ManualIdleTimer final : public SingleShotTimer
{
public:
    explicit ManualIdleTimer(const ManualClock& clock)
        : m_clock(clock)
    {
    }
    // Starting again replaces both deadline and action, so at most one action is pending.
    void start(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        m_deadline = m_clock.now().plus(delay);
        m_action = std::move(action);
    }
    void stop() override { m_action = nullptr; }
    bool isActive() const override { return m_action != nullptr; }
    void fireIfDue()
    {
        if (m_action && m_clock.now() >= m_deadline) {
            // The action is taken out and the member cleared before the call, because the action
            // may start the timer again; clearing afterwards would wipe the new one.
            const auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
    }

private:
    // Only a reference: the clock has to outlive the timer. The fixture's m_clock holds it.
    const ManualClock& m_clock;
    Instant m_deadline;
    std::function<void()> m_action;
};

// One stand-in for the suite, reset before every test; clients on a manual clock.
class WebUntisClientTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_standIn = std::make_unique<WebUntisStandIn>(); }
    static void TearDownTestSuite() { s_standIn.reset(); }
    void SetUp() override { standIn().reset(); }

    static WebUntisStandIn& standIn() { return *s_standIn; }

    static inline const QString kServer = QStringLiteral("demo");
    static inline const QString kSchool = QStringLiteral("Demo Schule");
    static inline const QString kUser = QStringLiteral("mueller");
    static inline const QString kPassword = QStringLiteral("tafel-und-kreide");

    std::shared_ptr<WebUntisService> makeService(std::chrono::milliseconds requestTimeout = std::chrono::seconds(10))
    {
        auto timer = std::make_unique<ManualIdleTimer>(*m_clock);
        // Taken before the move, which leaves the local pointer empty. A second call points
        // m_timer at the newer service's timer.
        m_timer = timer.get();
        WebUntisService::Limits limits;
        limits.requestTimeout = requestTimeout;
        return std::make_shared<WebUntisService>(
            WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn().origin()), m_clock, std::move(timer), limits);
    }

    void signIn(WebUntisService& service, const QString& user = kUser, const QString& password = kPassword)
    {
        test::waitFor(service.authenticate(kServer, kSchool, user, password));
    }

    // The clock moves on; an idle logout that falls due runs (waited for until its request arrives).
    void pass(std::chrono::seconds seconds)
    {
        m_clock->set(m_clock->now().plus(seconds));
        // Counted before the timer fires, or the logout's request might already be included and
        // the wait below would never see an increase.
        const int before = static_cast<int>(standIn().requests().size());
        const bool armed = m_timer && m_timer->isActive();
        m_timer->fireIfDue();
        // Armed before and idle now means that the action ran. If the timer is not yet due it
        // stays active and nothing is waited for.
        if (armed && !m_timer->isActive()) {
            EXPECT_TRUE(test::waitUntil([&] { return static_cast<int>(standIn().requests().size()) > before; }));
        }
    }

    // The logged requests as {method, id, params, session (the Cookie header)}.
    static nlohmann::ordered_json calls()
    {
        nlohmann::ordered_json result = nlohmann::ordered_json::array();
        for (const auto& entry : standIn().requests()) {
            // A body that is not a JSON object still gives an entry, with an empty method and null
            // fields, so the result keeps the number and order of the requests.
            const auto& body = entry["body"];
            result.push_back({{"method", body.is_object() ? body.value("method", std::string()) : std::string()},
                              {"id", body.is_object() ? body.value("id", nlohmann::ordered_json()) : nullptr},
                              {"params", body.is_object() ? body.value("params", nlohmann::ordered_json()) : nullptr},
                              {"session", entry["session"]}});
        }
        return result;
    }

    static QStringList methods()
    {
        QStringList names;
        for (const auto& call : calls()) {
            names.append(QString::fromStdString(call["method"].get<std::string>()));
        }
        return names;
    }

protected:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(Instant::utc(2025, 9, 15));
    ManualIdleTimer* m_timer = nullptr;

private:
    // Shared by all suites derived from this class; each one creates it anew and releases it at
    // its end.
    static inline std::unique_ptr<WebUntisStandIn> s_standIn;
};

}  // namespace sorvantik::test
