/*
 * Holds the fixed lists of countries and regions and finds names in them. Each list is built once,
 * on first use, and handed out by reference. A name lookup picks the list first and then scans it
 * for the code, so a missing country and a missing region end the same way: the code comes back as
 * its own name.
 */
#include "packages/settings/region_tables.h"

namespace sorvantik {

namespace {

// Copies the literals in the order given, which is the order callers see. The names hold umlauts,
// so the bytes are read as UTF-8; a Latin-1 reading would garble "Österreich".
QList<RegionName> table(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    QList<RegionName> names;
    for (const auto& [code, name] : rows) {
        names.append(RegionName{QString::fromUtf8(code), QString::fromUtf8(name)});
    }
    return names;
}

// A linear scan that returns the first match, compared case-sensitively. An empty list falls
// straight through to the last line, so a lookup in an unknown country needs no check of its own.
QString nameIn(const QList<RegionName>& names, const QString& code)
{
    for (const RegionName& entry : names) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    // The code stands in for a missing name, so the caller gets a text to show instead of an
    // error. A caller can tell that nothing was found by comparing the result with the code.
    return code;
}

}  // namespace

const QList<RegionName>& RegionTables::countries()
{
    // A function-local static is initialised once, even with concurrent first calls, and lives
    // until the process ends, so the returned reference stays valid.
    static const QList<RegionName> names = table({{"DE", "Deutschland"}, {"AT", "Österreich"}, {"CH", "Schweiz"}});
    return names;
}

const QList<RegionName>& RegionTables::regionsOf(const QString& country)
{
    // Region codes are unique only within one country: BE, NW and SH appear both here and in the
    // Swiss list. A region code therefore has to be kept and looked up together with its country.
    static const QList<RegionName> germany = table({{"BW", "Baden-Württemberg"},
                                                    {"BY", "Bayern"},
                                                    {"BE", "Berlin"},
                                                    {"BB", "Brandenburg"},
                                                    {"HB", "Bremen"},
                                                    {"HH", "Hamburg"},
                                                    {"HE", "Hessen"},
                                                    {"MV", "Mecklenburg-Vorpommern"},
                                                    {"NI", "Niedersachsen"},
                                                    {"NW", "Nordrhein-Westfalen"},
                                                    {"RP", "Rheinland-Pfalz"},
                                                    {"SL", "Saarland"},
                                                    {"SN", "Sachsen"},
                                                    {"ST", "Sachsen-Anhalt"},
                                                    {"SH", "Schleswig-Holstein"},
                                                    {"TH", "Thüringen"}});
    // Austrian regions have digits as codes, but they are texts like the others: "9" matches Wien,
    // while "09" would match nothing.
    static const QList<RegionName> austria = table({{"1", "Burgenland"},
                                                    {"2", "Kärnten"},
                                                    {"3", "Niederösterreich"},
                                                    {"4", "Oberösterreich"},
                                                    {"5", "Salzburg"},
                                                    {"6", "Steiermark"},
                                                    {"7", "Tirol"},
                                                    {"8", "Vorarlberg"},
                                                    {"9", "Wien"}});
    // The order is not that of the codes: AR stands before AI. Sorting the list by code would
    // change the order callers show.
    static const QList<RegionName> switzerland = table({{"AG", "Aargau"},
                                                        {"AR", "Appenzell Ausserrhoden"},
                                                        {"AI", "Appenzell Innerrhoden"},
                                                        {"BL", "Basel-Landschaft"},
                                                        {"BS", "Basel-Stadt"},
                                                        {"BE", "Bern"},
                                                        {"FR", "Freiburg"},
                                                        {"GE", "Genf"},
                                                        {"GL", "Glarus"},
                                                        {"GR", "Graubünden"},
                                                        {"JU", "Jura"},
                                                        {"LU", "Luzern"},
                                                        {"NE", "Neuenburg"},
                                                        {"NW", "Nidwalden"},
                                                        {"OW", "Obwalden"},
                                                        {"SH", "Schaffhausen"},
                                                        {"SZ", "Schwyz"},
                                                        {"SO", "Solothurn"},
                                                        {"SG", "St. Gallen"},
                                                        {"TG", "Thurgau"},
                                                        {"TI", "Tessin"},
                                                        {"UR", "Uri"},
                                                        {"VD", "Waadt"},
                                                        {"VS", "Wallis"},
                                                        {"ZG", "Zug"},
                                                        {"ZH", "Zürich"}});
    // The function returns a reference, so the empty answer has to be a lasting object too; a
    // temporary list would dangle.
    static const QList<RegionName> none;
    // A country added to countries() needs its own list and branch here, or it gets the empty list
    // and its regions appear under their bare codes.
    if (country == u"DE") {
        return germany;
    }
    if (country == u"AT") {
        return austria;
    }
    if (country == u"CH") {
        return switzerland;
    }
    return none;
}

QString RegionTables::countryName(const QString& country)
{
    return nameIn(countries(), country);
}

QString RegionTables::regionName(const QString& country, const QString& region)
{
    // For "CH" and "BE" the Swiss list is scanned and gives "Bern"; with "DE" the same code gives
    // "Berlin". For "DE" and "XX" no entry matches and "XX" comes back.
    return nameIn(regionsOf(country), region);
}

}  // namespace sorvantik
