// A week's timetable of the demo school through the WebUntis client, beside a bare
// QNetworkAccessManager POST of the same request with the same session cookie, both against the
// stand-in on loopback over a kept connection.
#include "app/core/webuntis/web_untis_service.h"
#include "tests/support/wait_for.h"
#include "tests/support/webuntis_stand_in.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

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

void BM_WeekRaw(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    // The very request the client sends, cookie and all, taken from the stand-in's log.
    const auto client = signedInClient(standIn);
    test::waitFor(client->fetchTeacherTimetable(kServer, kSchool, kWeek));
    const Json sent = standIn.requests().back();
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(standIn.rpcUrl(QStringLiteral("school=Demo%20Schule")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Cookie", QByteArray::fromStdString(sent["session"].get<std::string>()));
    const QByteArray body = QByteArray::fromStdString(sent["body"].dump());
    for (auto _ : state) {
        const QByteArray answer = test::waitFor(barePost(manager, request, body));
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WeekOurs(benchmark::State& state)
{
    const test::WebUntisStandIn standIn;
    const auto client = signedInClient(standIn);
    for (auto _ : state) {
        const Json periods = test::waitFor(client->fetchTeacherTimetable(kServer, kSchool, kWeek));
        benchmark::DoNotOptimize(periods);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_WeekRaw)->Name("WeekTimetable/raw")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WeekOurs)->Name("WeekTimetable/ours")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
