/*
 * Holds holidays by region code and moves them between JSON text and checked rows. Parsing is a
 * chain of gates: size and nesting first, then the JSON itself, repeated keys, the line of each
 * list element, the attribution, and at last row after row. A gate that fails throws
 * HolidayDataError, and the half-built catalog goes with it. The queries work on the finished map:
 * one tells whether a code means a region at all, the other gathers the rows of a window.
 */
#include "server/holidays/holiday_catalog.h"

#include "packages/settings/region_tables.h"
#include "server/http/wire_json.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The line of each element of the lists directly under the top-level object, in the order of the
// text: the parsed rows carry no position, and an operator needs the line of a bad one.
std::vector<int> elementLines(QByteArrayView text)
{
    std::vector<int> lines;
    // The brackets open at this point. Exactly two, '{' and then '[', mean that the scan is in a
    // list directly under the top-level object; commas inside a row see a third one and do not
    // count.
    std::vector<char> open;
    int line = 1;
    // Set after the '[' of such a list and after each comma directly in it. The next character
    // that is not white space then starts an element, unless it is the ']' of an empty list.
    bool awaitingElement = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            continue;
        }
        const bool inList = open.size() == 2 && open[0] == '{' && open[1] == '[';
        if (inList && awaitingElement && c != ']') {
            lines.push_back(line);
            awaitingElement = false;
        }
        // Strings are skipped whole, because a bracket or comma in a name is no structure. A
        // backslash takes the next character with it, so an escaped quote does not end the string.
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '{' || c == '[') {
            open.push_back(c);
            awaitingElement = open.size() == 2 && open[0] == '{' && c == '[';
        } else if (c == '}' || c == ']') {
            if (!open.empty()) {
                open.pop_back();
            }
        } else if (c == ',' && inList) {
            awaitingElement = true;
        }
    }
    return lines;
}

// Counts the line breaks before the parser's byte position. The position is cut to the length of
// the text, since an error at the end of the input can lie past it.
int lineAt(QByteArrayView text, std::size_t byte)
{
    const qsizetype end = std::min<qsizetype>(qsizetype(byte), text.size());
    return 1 + int(std::count(text.begin(), text.begin() + end, '\n'));
}

// Two checks, because each stops what the other may let through: "2025-2-3" fails the shape, while
// "2025-02-30" has the shape and fails as a QDate.
std::optional<QDate> dayOf(const Json& row, const char* key)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(found->get<std::string>());
    if (!shape.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

HolidayRow rowOf(const Json& row, int line)
{
    const auto fail = [line](const QString& why) {
        return HolidayDataError(QStringLiteral("Zeile %1: ").arg(line) + why);
    };
    if (!row.is_object()) {
        throw fail(QStringLiteral("Eintrag ist kein Objekt"));
    }
    const std::optional<QDate> start = dayOf(row, "start_date");
    if (!start) {
        throw fail(QStringLiteral("start_date fehlt oder ist kein Datum (JJJJ-MM-TT)"));
    }
    const std::optional<QDate> end = dayOf(row, "end_date");
    if (!end) {
        throw fail(QStringLiteral("end_date fehlt oder ist kein Datum (JJJJ-MM-TT)"));
    }
    // The app keeps a reversed span it cannot read, and the year stays broken.
    if (*start > *end) {
        throw fail(QStringLiteral("start_date liegt nach end_date"));
    }
    const auto type = row.find("type");
    if (type == row.end() || !type->is_string() || (*type != "school" && *type != "public")) {
        throw fail(QStringLiteral("type muss \"school\" oder \"public\" sein"));
    }
    const auto name = row.find("name");
    if (name == row.end() || !name->is_string()) {
        throw fail(QStringLiteral("name fehlt"));
    }
    const QString nameText = QString::fromStdString(name->get<std::string>()).trimmed();
    // Measured after trimming, so a name of blanks counts as empty and blanks at the edges do not
    // use up the limit.
    if (nameText.isEmpty() || nameText.size() > HolidayCatalog::kMaxNameLength) {
        throw fail(QStringLiteral("name ist leer oder länger als %1 Zeichen").arg(HolidayCatalog::kMaxNameLength));
    }
    return HolidayRow{*start, *end, QString::fromStdString(type->get<std::string>()), nameText};
}

}  // namespace

HolidayCatalog HolidayCatalog::parse(QByteArrayView text)
{
    if (text.size() > kMaxFileBytes) {
        throw HolidayDataError(QStringLiteral("Die Datei ist größer als %1 MiB").arg(kMaxFileBytes / (1024 * 1024)));
    }
    if (nestsTooDeep(text)) {
        throw HolidayDataError(QStringLiteral("Die Datei ist zu tief verschachtelt"));
    }
    Json document;
    // A key given twice would keep only its last list, and the lines would name the wrong rows.
    std::set<std::string> keys;
    std::optional<std::string> repeated;
    // Depth 1 means the keys of the top-level object; "name" or "type" coming back in each row
    // lies deeper and is ignored. A repeat is only noted here and refused after parsing. Returning
    // true keeps the value in the document.
    const Json::parser_callback_t noteKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 1 && event == Json::parse_event_t::key && !keys.insert(parsed.get<std::string>()).second) {
            repeated = parsed.get<std::string>();
        }
        return true;
    };
    try {
        document = Json::parse(text.begin(), text.end(), noteKeys);
    } catch (const Json::parse_error& error) {
        throw HolidayDataError(QStringLiteral("Zeile %1: kein gültiges JSON").arg(lineAt(text, error.byte)));
    }
    if (!document.is_object()) {
        throw HolidayDataError(QStringLiteral("Die Datei ist kein JSON-Objekt"));
    }
    if (repeated) {
        throw HolidayDataError(
            QStringLiteral("\"%1\" kommt in der Datei mehrfach vor").arg(QString::fromStdString(*repeated)));
    }
    const std::vector<int> lines = elementLines(text);
    // The parser and elementLines() count the elements independently. Only if both agree does
    // lines[element++] below stay in range and name the right row.
    std::size_t elements = 0;
    for (const auto& [key, value] : document.items()) {
        elements += value.is_array() ? value.size() : 0;
    }
    if (elements != lines.size()) {
        throw HolidayDataError(QStringLiteral("Der Aufbau der Datei ist nicht lesbar"));
    }

    HolidayCatalog catalog;
    const auto attribution = document.find("attribution");
    if (attribution == document.end() || !attribution->is_string()
        || QString::fromStdString(attribution->get<std::string>()).trimmed().isEmpty()) {
        throw HolidayDataError(
            QStringLiteral("\"attribution\" fehlt: die Namensnennung, die die Lizenz der Daten verlangt"));
    }
    catalog.m_attribution = QString::fromStdString(attribution->get<std::string>()).trimmed();

    static const QRegularExpression code(QStringLiteral("^[A-Z]{2}(-[A-Z0-9]{1,3})?$"));
    // Runs on across all lists, as lines does. This needs ordered_json, which keeps the keys in
    // the order of the text; with sorted keys the numbers would belong to other rows.
    std::size_t element = 0;
    for (const auto& [key, value] : document.items()) {
        const QString region = QString::fromStdString(key);
        if (region == QLatin1String("attribution")) {
            continue;
        }
        if (!code.match(region).hasMatch()) {
            throw HolidayDataError(QStringLiteral("Unbekannter Schlüssel \"%1\": erwartet ein Land (DE) oder "
                                                  "ein Gebiet (DE-NI)")
                                       .arg(region));
        }
        if (!value.is_array()) {
            throw HolidayDataError(QStringLiteral("\"%1\" ist keine Liste").arg(region));
        }
        std::vector<HolidayRow>& rows = catalog.m_rows[region];
        rows.reserve(value.size());
        for (const Json& row : value) {
            rows.push_back(rowOf(row, lines[element++]));
        }
    }
    if (catalog.m_rows.empty()) {
        throw HolidayDataError(QStringLiteral("Die Datei enthält keine Ferien"));
    }
    return catalog;
}

HolidayCatalog HolidayCatalog::of(QString attribution, std::map<QString, std::vector<HolidayRow>> rows)
{
    if (rows.empty()) {
        throw HolidayDataError(QStringLiteral("Die Daten enthalten keine Ferien"));
    }
    HolidayCatalog catalog;
    catalog.m_attribution = std::move(attribution);
    catalog.m_rows = std::move(rows);
    return catalog;
}

QByteArray HolidayCatalog::toJson() const
{
    // The layout is put together by hand so that each row gets its own line; dump() serves the
    // single values and rows, where it does the quoting and escaping.
    QByteArray text = "{\n  \"attribution\": " + QByteArray::fromStdString(Json(m_attribution.toStdString()).dump());
    for (const auto& [region, rows] : m_rows) {
        text += ",\n  " + QByteArray::fromStdString(Json(region.toStdString()).dump()) + ": [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Json row = {{"start_date", rows[i].start.toString(Qt::ISODate).toStdString()},
                              {"end_date", rows[i].end.toString(Qt::ISODate).toStdString()},
                              {"type", rows[i].type.toStdString()},
                              {"name", rows[i].name.toStdString()}};
            text += (i == 0 ? "\n    " : ",\n    ") + QByteArray::fromStdString(row.dump());
        }
        text += rows.empty() ? "]" : "\n  ]";
    }
    return text + "\n}\n";
}

bool HolidayCatalog::knowsSubdivision(const QString& code) const
{
    // A bare country such as "DE" can be a key of m_rows too, but it is no subdivision and must
    // not pass the lookup below.
    if (!code.contains(u'-')) {
        return false;
    }
    if (m_rows.count(code) != 0) {
        return true;
    }
    // The region list is kept per country and knows the part after the hyphen: "DE-NI" is looked
    // up as "NI" among the regions of "DE".
    const QString country = code.section(u'-', 0, 0);
    const QString region = code.section(u'-', 1);
    const QList<RegionName>& regions = RegionTables::regionsOf(country);
    return std::any_of(regions.begin(), regions.end(), [&](const RegionName& known) { return known.code == region; });
}

std::vector<HolidayRow> HolidayCatalog::overlapping(const QString& country, const QString& subdivision, QDate from,
                                                    QDate to) const
{
    std::vector<HolidayRow> found;
    for (const QString& region : {country, subdivision}) {
        const auto rows = m_rows.find(region);
        if (rows == m_rows.end()) {
            continue;
        }
        for (const HolidayRow& row : rows->second) {
            // Both ends count. A holiday from 2024-12-23 to 2025-01-04 is found for a window that
            // opens on 2025-01-01, because its end is not before that day, and it keeps its start
            // in 2024.
            if (row.start <= to && row.end >= from) {
                found.push_back(row);
            }
        }
    }
    // On the same start, "public" sorts before "school". Rows equal in both keep the order they
    // were found in, the country's ahead of the subdivision's.
    std::stable_sort(found.begin(), found.end(), [](const HolidayRow& a, const HolidayRow& b) {
        return a.start != b.start ? a.start < b.start : a.type < b.type;
    });
    return found;
}

int HolidayCatalog::rowCount() const
{
    int count = 0;
    for (const auto& [region, rows] : m_rows) {
        count += int(rows.size());
    }
    return count;
}

}  // namespace sorvantik::server
