/*
 * Requests the holidays of a region and period from the account server and returns the entries as
 * raw JSON objects. A call first obtains authorization, then sends the query, and last sorts the
 * answer by status; only a 200 body is parsed. The fields inside an entry are not checked here.
 */
#include "app/core/providers/holidays/holiday_api.h"

#include "app/core/providers/holidays/holiday_service_exception.h"
#include "packages/core/text/json_nesting.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// Entries are flat objects inside one list.
constexpr int kMaxNesting = 4;

QList<nlohmann::json> objectsOf(const QByteArray& body)
{
    const auto fail = [] {
        // The body stays out of the message.
        return FormatException(QStringLiteral("Antwort des Servers ist keine Liste von Ferien-Objekten"));
    };
    // Comes before the parse, so a deeply nested body is refused before a tree is built from it.
    if (!jsonNestingWithin(body.constData(), std::size_t(body.size()), kMaxNesting)) {
        throw fail();
    }
    // The final false turns parse exceptions off: malformed text gives a discarded value, which is
    // no array and so fails the next check.
    auto json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_array()) {
        throw fail();
    }
    QList<nlohmann::json> objects;
    objects.reserve(qsizetype(json.size()));
    for (auto& entry : json) {
        // One wrong entry rejects the whole answer: [{}, 3] throws, while [] gives an empty list.
        if (!entry.is_object()) {
            throw fail();
        }
        objects.append(std::move(entry));
    }
    return objects;
}

}  // namespace

HolidayApi::HolidayApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<nlohmann::json>> HolidayApi::fetchHolidays(QString countryIsoCode, QString subdivisionCode,
                                                             CalendarDay validFrom, CalendarDay validTo)
{
    const std::shared_ptr<ApiClient> client = m_client;
    auto authorizing = client->authorize(QStringLiteral("Kein Token gefunden"), true);
    const Authorized auth = co_await std::move(authorizing);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("countryIsoCode"), countryIsoCode);
    query.addQueryItem(QStringLiteral("subdivisionCode"), subdivisionCode);
    query.addQueryItem(QStringLiteral("validFrom"), validFrom.toIso());
    query.addQueryItem(QStringLiteral("validTo"), validTo.toIso());
    auto sending = client->get(QStringLiteral("/holidays"), auth.headers(), query);
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 200) {
        co_return objectsOf(response.body);
    }
    if (response.statusCode == 401 || response.statusCode == 403) {
        // The UnauthorizedException has to come out of this await; if it returned normally, the
        // throw below would report the 401 or 403 as a HolidayServiceException.
        auto refusing = auth.unauthorized(response);
        co_await std::move(refusing);
    }
    throw HolidayServiceException(response.statusCode);
}

}  // namespace sorvantik
