// A week's timetable of the demo school through the WebUntis client, beside a bare
// QNetworkAccessManager POST of the same request with the same session cookie, both against the
// stand-in on loopback over a kept connection. A loopback round trip on a shared machine wanders
// by more than the difference, so each side also reports the median of its iterations
// ("median_us", compared in the side-by-side table); run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving to spread the machine's load over both. WeekAnswerDecode
// is the part of the difference no client returning decoded JSON can avoid: the answer's text
// decoded into the JSON the client hands on.
#include "app/core/webuntis/web_untis_service.h"
#include "tests/support/wait_for.h"
#include "tests/support/webuntis_stand_in.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const QString kServer = QStringLiteral("demo");
const QString kSchool = QStringLiteral("Demo Schule");
const DaySpan kWeek(CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19));

std::shared_ptr<WebUntisService> signedInClient(const test::WebUntisStandIn& standIn)
{
    auto service = std::make_shared<WebUntisService>(
        WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn.origin()), std::make_shared<SystemClock>(),
        std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
    test::waitFor(
        service->authenticate(kServer, kSchool, QStringLiteral("mueller"), QStringLiteral("tafel-und-kreide")));
    return service;
}

// Times each iteration of the loop and sets the median as "median_us".
class IterationTimes
{
public:
    explicit IterationTimes(benchmark::State& state)
        : m_state(state)
    {
        m_times.reserve(4096);
    }
    ~IterationTimes()
    {
        if (!m_times.empty()) {
            std::nth_element(m_times.begin(), m_times.begin() + m_times.size() / 2, m_times.end());
            m_state.counters["median_us"] = m_times[m_times.size() / 2];
        }
    }
    void start() { m_timer.start(); }
    void stop() { m_times.push_back(double(m_timer.nsecsElapsed()) / 1000.0); }

private:
    benchmark::State& m_state;
    QElapsedTimer m_timer;
    std::vector<double> m_times;
};

QCoro::Task<QByteArray> barePost(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray body)
{
    QNetworkReply* reply = manager.post(request, body);
    if (!reply->isFinished()) {
        co_await qCoro(reply, &QNetworkReply::finished);
    }
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    co_return answer;
}

// The very request the client sends, cookie and all, taken from the stand-in's log after one
// fetch through a signed-in client.
struct BareRequest
{
    QNetworkRequest request;
    QByteArray body;
};

BareRequest bareRequestOf(const test::WebUntisStandIn& standIn)
{
    const auto client = signedInClient(standIn);
    test::waitFor(client->fetchTeacherTimetable(kServer, kSchool, kWeek));
    const Json sent = standIn.requests().back();
    QNetworkRequest request(standIn.rpcUrl(QStringLiteral("school=Demo%20Schule")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Cookie", QByteArray::fromStdString(sent["session"].get<std::string>()));
    return {request, QByteArray::fromStdString(sent["body"].dump())};
}

void BM_WeekRaw(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    const BareRequest bare = bareRequestOf(standIn);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    IterationTimes times(state);
    for (auto _ : state) {
        times.start();
        const QByteArray answer = test::waitFor(barePost(manager, bare.request, bare.body));
        benchmark::DoNotOptimize(answer);
        times.stop();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WeekOurs(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    const auto client = signedInClient(standIn);
    IterationTimes times(state);
    for (auto _ : state) {
        times.start();
        const Json periods = test::waitFor(client->fetchTeacherTimetable(kServer, kSchool, kWeek));
        benchmark::DoNotOptimize(periods);
        times.stop();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WeekAnswerDecode(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    const BareRequest bare = bareRequestOf(standIn);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QByteArray answer = test::waitFor(barePost(manager, bare.request, bare.body));
    for (auto _ : state) {
        const Json decoded = Json::parse(answer.constBegin(), answer.constEnd());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
}

BENCHMARK(BM_WeekRaw)->Name("WeekTimetable/raw")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WeekOurs)->Name("WeekTimetable/ours")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WeekAnswerDecode)->Name("WeekAnswerDecode")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
