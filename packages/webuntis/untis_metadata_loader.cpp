/*
 * Loads a school's time grid and its class, subject and room names, one request after the other.
 * The grid is awaited unguarded, so its failure ends the load before any name is requested. The
 * name lists go through loadNames, which logs a failure and lets the load carry on.
 */
#include "packages/webuntis/untis_metadata_loader.h"

#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/webuntis/mapping/timegrid_mapper.h"
#include "packages/webuntis/mapping/untis_json.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Stores the name of every object with both "id" (an integer) and "name" as it walks, so a
// failure leaves what came before it.
void readNames(const Json& list, UntisNames& names)
{
    // Iterating a JSON object would walk its values, so another shape is refused outright;
    // loadNames catches this and logs it.
    if (!list.is_array()) {
        throw FormatException(QStringLiteral("WebUntis-Namensliste ist keine Liste"));
    }
    for (const Json& element : list) {
        if (!element.is_object() || !element.contains("name")) {
            continue;
        }
        const auto id = element.find("id");
        // An id sent as text, such as "12", is skipped like a missing one; the rest of the list is
        // still read.
        if (id == element.end() || !id->is_number_integer()) {
            continue;
        }
        names.insert(id->get<qint64>(), UntisJson::nameText(element));
    }
}

// names refers into the caller's metadata, which must stay in place until this task ends. fetch is
// taken by value and so lives in this coroutine's frame while the request runs.
QCoro::Task<void> loadNames(std::function<QCoro::Task<Json>()> fetch, UntisNames& names, QString failure)
{
    try {
        auto task = fetch();
        // Awaited inside the try, so that failed requests and failed parsing end in the same
        // warning.
        const Json list = co_await task;
        readNames(list, names);
    } catch (...) {
        AppLogger::warn(failure, LogArea::webuntis, std::current_exception());
    }
}

}  // namespace

QCoro::Task<WebUntisMetadata> UntisMetadataLoader::fetchMetadata(IUntisMetadataSource& source, QString server,
                                                                 QString school, std::optional<qint64> schoolyearId,
                                                                 const Clock& clock)
{
    auto timegridFetch = source.fetchTimegridUnits(server, school);
    const Json timegrid = co_await timegridFetch;
    MappedTimegrid mapped = TimegridMapper::fromJsonList(timegrid, clock);
    WebUntisMetadata metadata{mapped.units, {}, {}, {}, mapped.findings};

    // The lambda captures by reference; that holds because this coroutine's frame keeps the
    // arguments until the co_await below has finished.
    auto classes = loadNames([&] { return source.fetchClasses(server, school, schoolyearId); }, metadata.classNames,
                             QStringLiteral("Fehler beim Vorladen der Klassennamen"));
    co_await classes;
    auto subjects = loadNames([&] { return source.fetchSubjects(server, school); }, metadata.subjectNames,
                              QStringLiteral("Fehler beim Vorladen der Fächernamen"));
    co_await subjects;
    auto rooms = loadNames([&] { return source.fetchRooms(server, school); }, metadata.roomNames,
                           QStringLiteral("Fehler beim Vorladen der Raumnamen"));
    co_await rooms;
    co_return metadata;
}

}  // namespace sorvantik
