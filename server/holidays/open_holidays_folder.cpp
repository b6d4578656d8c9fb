/*
 * Turns a folder of CSV files, with one subfolder per country, into a HolidayCatalog. For each
 * country a CountryReader takes the areas first, then the school types, then the holiday files,
 * because each step checks its codes against what came before. A holiday row is spread over the
 * regions it concerns, with districts, school types and comment in parentheses behind the name; a
 * last pass leaves one row for the same dates and type within a region. One budget runs through
 * all files, so that the totals hold for the whole folder. The first fault throws
 * HolidayDataError, and no catalog results.
 */
#include "server/holidays/open_holidays_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace sorvantik::server {

namespace {

[[noreturn]] void refuseRow(const QString& file, int line, const QString& why)
{
    // The reason is filled in last, so a percent sign with a digit in it, perhaps quoted from the
    // file, is not taken for a placeholder.
    throw HolidayDataError(QStringLiteral("%1, Zeile %2: %3").arg(file).arg(line).arg(why));
}

[[noreturn]] void refuseFile(const QString& file, const QString& why)
{
    throw HolidayDataError(file + QStringLiteral(": ") + why);
}

// What the whole folder may still cost.
struct CsvBudget
{
    // These count upwards from zero: what readTable() has used so far, over all countries, to be
    // held against the limits of OpenHolidaysFolder.
    int files = 0;
    qint64 bytes = 0;
    int rows = 0;
};

// One CSV file: its header's columns and its rows with their line numbers.
struct CsvTable
{
    struct Row
    {
        // Counted from 1 with the header and blank lines included, so that a message points at the
        // line an editor shows.
        int line;
        QStringList fields;
    };

    QString shown;  // the path inside the data set, for messages
    QStringList columns;
    std::vector<Row> rows;

    // Gives -1 for a column the header lacks. Callers that use this directly treat the column as
    // optional and test for that; the others go through required().
    int column(QStringView name) const { return int(columns.indexOf(name)); }
    int required(QStringView name) const
    {
        const int at = column(name);
        if (at < 0) {
            refuseRow(shown, 1, QStringLiteral("die Spalte %1 fehlt").arg(name));
        }
        return at;
    }
};

CsvTable readTable(const QString& path, const QString& shown, CsvBudget& budget)
{
    if (++budget.files > OpenHolidaysFolder::kMaxFiles) {
        throw HolidayDataError(
            QStringLiteral("Der Datenbestand hat mehr als %1 Dateien").arg(OpenHolidaysFolder::kMaxFiles));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuseFile(shown, QStringLiteral("nicht lesbar: ") + file.errorString());
    }
    if (file.size() > OpenHolidaysFolder::kMaxFileBytes) {
        refuseFile(shown, QStringLiteral("größer als %1 MiB").arg(OpenHolidaysFolder::kMaxFileBytes / (1024 * 1024)));
    }
    // The total is tested before the content is read, so the file that breaks the limit is never
    // loaded.
    budget.bytes += file.size();
    if (budget.bytes > OpenHolidaysFolder::kMaxTotalBytes) {
        throw HolidayDataError(QStringLiteral("Der Datenbestand ist größer als %1 MiB")
                                   .arg(OpenHolidaysFolder::kMaxTotalBytes / (1024 * 1024)));
    }
    QByteArray bytes = file.read(OpenHolidaysFolder::kMaxFileBytes + 1);
    // The columns are found by name, so a UTF-8 byte order mark must not become part of the first
    // one.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    CsvTable table;
    table.shown = shown;
    // Stateless: each line is decoded by itself, and a broken character at its end does not carry
    // over into the next line, which keeps the line number of the message right.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    int line = 0;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        // The last line may lack its line break. Then end is the size, from moves one past it, and
        // the loop stops.
        if (end < 0) {
            end = bytes.size();
        }
        ++line;
        QByteArrayView raw(bytes.constData() + from, end - from);
        from = end + 1;
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        // Tested before decoding and splitting, so an overlong line costs neither.
        if (raw.size() > OpenHolidaysFolder::kMaxLineLength) {
            refuseRow(shown, line,
                      QStringLiteral("die Zeile ist länger als %1 Zeichen").arg(OpenHolidaysFolder::kMaxLineLength));
        }
        if (raw.trimmed().isEmpty()) {
            continue;
        }
        const QString text = utf8(raw);
        if (utf8.hasError()) {
            refuseRow(shown, line, QStringLiteral("kein gültiges UTF-8"));
        }
        QStringList fields = text.split(u';');
        // The first line with content is the header. split() gives at least one field, so empty
        // columns mean just that no header has been seen yet.
        if (table.columns.isEmpty()) {
            for (QString& column : fields) {
                column = column.trimmed();
            }
            table.columns = std::move(fields);
            continue;
        }
        // Each kept row has as many fields as the header, which is why an index from column() or
        // required() needs no further range check. Quotes have no meaning here: a ';' inside a
        // text gives one field too many, and the row is refused.
        if (fields.size() != table.columns.size()) {
            refuseRow(shown, line, QStringLiteral("%1 Felder statt %2").arg(fields.size()).arg(table.columns.size()));
        }
        if (++budget.rows > OpenHolidaysFolder::kMaxRows) {
            throw HolidayDataError(
                QStringLiteral("Der Datenbestand hat mehr als %1 Zeilen").arg(OpenHolidaysFolder::kMaxRows));
        }
        table.rows.push_back({line, std::move(fields)});
    }
    if (table.columns.isEmpty()) {
        refuseFile(shown, QStringLiteral("leer"));
    }
    return table;
}

QStringList csvList(const QString& field)
{
    QStringList items;
    // "NI, HB,," gives "NI" and "HB": blanks around an item and empty items are dropped.
    for (const QString& item : field.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) {
            items.append(trimmed);
        }
    }
    return items;
}

// The length of a language code at the start of a piece ("DE Text", " FR Texte"), else 0.
qsizetype languagePrefix(QStringView piece)
{
    // One space may stand before the code, and the result counts it: 3 for "DE Text", 4 for " FR
    // Texte". A caller can thus add the result to the start of the piece and land on the first
    // character of the text.
    const qsizetype at = piece.startsWith(u' ') ? 1 : 0;
    const auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return piece.size() >= at + 3 && upper(piece[at]) && upper(piece[at + 1]) && piece[at + 2] == u' ' ? at + 3 : 0;
}

// "DE Weihnachtsferien,EN Christmas Holidays": the German text, else the first. A comma inside a
// text is written %2C; a piece that starts with no language code belongs to the text before it.
QString germanText(QStringView field)
{
    QStringView first;
    QStringView german;
    qsizetype textStart = -1;  // the current text, from its first character to the next code
    bool isGerman = false;
    // Ends the current text just before the given position and keeps it if it is the first one, or
    // the first German one. Does nothing as long as no text has begun.
    const auto close = [&](qsizetype end) {
        if (textStart < 0) {
            return;
        }
        const QStringView text = field.mid(textStart, end - textStart);
        if (first.isNull()) {
            first = text;
        }
        if (isGerman && german.isNull()) {
            german = text;
        }
    };
    qsizetype from = 0;
    while (from <= field.size()) {
        qsizetype comma = field.indexOf(u',', from);
        if (comma < 0) {
            comma = field.size();
        }
        const QStringView piece = field.mid(from, comma - from);
        const qsizetype prefix = languagePrefix(piece);
        // Only a language code starts a new text, except for the very first piece. In "DE
        // Herbst,Winter,EN Autumn" the text begins at 3; "Winter" has no code and changes nothing;
        // the piece "EN Autumn" begins at 17 and closes the text at 16, which leaves
        // "Herbst,Winter".
        if (prefix > 0 || textStart < 0) {
            close(from - 1);
            // The prefix may include a leading space, so the two letters are taken from three
            // characters before its end.
            isGerman = prefix > 0 && piece.mid(prefix - 3, 2) == u"DE";
            textStart = from + prefix;
        }
        from = comma + 1;
    }
    // No further code follows the last text, so the end of the field has to close it.
    close(field.size());
    const QStringView chosen = (german.isNull() ? first : german).trimmed();
    // Decoded only after the split: a comma written %2C would otherwise cut the text in two.
    return chosen.contains(u'%') ? QUrl::fromPercentEncoding(chosen.toUtf8()).trimmed() : chosen.toString();
}

QDate dayOf(const CsvTable& table, const CsvTable::Row& row, int column, const char* name)
{
    const QString text = row.fields[column].trimmed();
    // The hyphens must be in place before the parts are cut out by position. QDate then judges the
    // calendar: "2025-02-30" has the shape and is still refused.
    const bool shaped = text.size() == 10 && text[4] == u'-' && text[7] == u'-'
                        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'-'; });
    const QDate day = shaped ? QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()) : QDate();
    // The quoted text is cut to 40 characters to keep the message short, and both values go into
    // one arg() call, so that a percent sign in the file's text is not replaced.
    if (!day.isValid()) {
        refuseRow(table.shown, row.line,
                  QStringLiteral("%1 ist kein Datum (JJJJ-MM-TT): \"%2\"").arg(QLatin1String(name), text.left(40)));
    }
    return day;
}

// A subdivision of subdivisions.csv: a region (with its ISO code) or a district or municipality.
struct DataSetArea
{
    // Empty for a district or municipality. Where it is set, the area is a region, and this is the
    // key its holidays are served under.
    QString iso;
    QString name;
    // The short name of the area above; empty at the top, or if the file has no such column.
    QString parent;
};

// One row as it will be served under one key, before duplicates are merged.
struct CatalogEntry
{
    HolidayRow row;
    QString base;  // the name without its part in parentheses
};

// Reads the subfolder of one country and adds its entries to a map that all countries fill. It
// holds the budget by reference, so the budget must outlive it. Areas and school types are
// gathered in the members before the first holiday row is looked at.
class CountryReader
{
public:
    CountryReader(QString country, QString folder, QString shownFolder, CsvBudget& budget)
        : m_country(std::move(country))
        , m_folder(std::move(folder))
        , m_shownFolder(std::move(shownFolder))
        , m_budget(budget)
    {
    }

    void read(std::map<QString, std::vector<CatalogEntry>>& into)
    {
        // The order matters: readGroups() looks up its regions in m_areas, and readHolidays()
        // refuses codes found in neither m_areas nor m_groups.
        readAreas();
        readGroups();
        QDir holidays(m_folder + QStringLiteral("/holidays"));
        // Sorted by name, so the order of the entries does not depend on how the file system lists
        // the files. A missing folder gives an empty list and is refused like an empty one.
        const QStringList files = holidays.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            refuseFile(m_shownFolder + QStringLiteral("/holidays"), QStringLiteral("enthält keine CSV-Datei"));
        }
        for (const QString& name : files) {
            readHolidays(
                readTable(holidays.filePath(name), m_shownFolder + QStringLiteral("/holidays/") + name, m_budget),
                into);
        }
    }

private:
    void readAreas()
    {
        const QString path = m_folder + QStringLiteral("/subdivisions.csv");
        const CsvTable table = readTable(path, m_shownFolder + QStringLiteral("/subdivisions.csv"), m_budget);
        const int country = table.required(u"Country");
        const int shortName = table.required(u"ShortName");
        const int iso = table.required(u"IsoCode");
        const int name = table.required(u"Name");
        const int parent = table.column(u"Parent");
        static const QRegularExpression isoShape(QStringLiteral("^[A-Z]{2}-[A-Z0-9]{1,3}$"));
        for (const CsvTable::Row& row : table.rows) {
            checkCountry(table, row, country);
            const QString code = row.fields[shortName].trimmed();
            const QString isoCode = row.fields[iso].trimmed();
            if (code.isEmpty()) {
                refuseRow(table.shown, row.line, QStringLiteral("ShortName ist leer"));
            }
            // The code becomes a key of the catalog, so it must belong to this country: under DE,
            // "AT-1" is refused. An empty one is allowed and marks a part of a region.
            if (!isoCode.isEmpty() && (!isoShape.match(isoCode).hasMatch() || !isoCode.startsWith(m_country + u'-'))) {
                refuseRow(table.shown, row.line,
                          QStringLiteral("IsoCode \"%1\" ist kein Code dieses Landes").arg(isoCode));
            }
            m_areas.insert(code, DataSetArea{isoCode, germanText(row.fields[name]),
                                             parent >= 0 ? row.fields[parent].trimmed() : QString()});
            // Filed under the parent's short name without looking it up, since the parent may
            // stand further down in the file.
            if (parent >= 0 && !row.fields[parent].trimmed().isEmpty()) {
                m_children[row.fields[parent].trimmed()].append(code);
            }
        }
    }

    void readGroups()
    {
        const QString path = m_folder + QStringLiteral("/groups.csv");
        // This file is optional. Without it m_groups stays empty, and a holiday row that names a
        // school type is refused.
        if (!QFileInfo::exists(path)) {
            return;
        }
        const CsvTable table = readTable(path, m_shownFolder + QStringLiteral("/groups.csv"), m_budget);
        const int shortName = table.required(u"ShortName");
        const int name = table.required(u"Name");
        for (const CsvTable::Row& row : table.rows) {
            const QString code = row.fields[shortName].trimmed();
            // The part before the first hyphen is the short name of the region and must be an area
            // with an ISO code. readHolidays() cuts the region out of the code in the same way and
            // relies on this check.
            const QString region = code.section(u'-', 0, 0);
            if (!m_areas.contains(region) || m_areas[region].iso.isEmpty()) {
                refuseRow(table.shown, row.line,
                          QStringLiteral("die Schulart \"%1\" gehört zu keiner Region").arg(code));
            }
            m_groups.insert(code, germanText(row.fields[name]));
            m_groupsOf[region].append(code);
        }
    }

    void checkCountry(const CsvTable& table, const CsvTable::Row& row, int column) const
    {
        if (row.fields[column].trimmed() != m_country) {
            refuseRow(
                table.shown, row.line,
                QStringLiteral("Country ist \"%1\" statt %2").arg(row.fields[column].trimmed().left(8), m_country));
        }
    }

    // The region (short name) a district or municipality lies in.
    QString regionOf(const CsvTable& table, const CsvTable::Row& row, const QString& code) const
    {
        QString at = code;
        // Climbs from parent to parent until an area has an ISO code. An empty or unknown parent
        // ends the climb, as no area is stored under an empty name. The limit of eight steps keeps
        // parents that point at each other from looping forever.
        for (int depth = 0; depth < 8; ++depth) {
            const auto area = m_areas.constFind(at);
            if (area == m_areas.cend()) {
                break;
            }
            if (!area->iso.isEmpty()) {
                return at;
            }
            at = area->parent;
        }
        refuseRow(table.shown, row.line, QStringLiteral("\"%1\" gehört zu keiner Region").arg(code));
    }

    // Gives equal texts one shared buffer. QString copies share their data, so a name that comes
    // back for many regions and years is held in memory once per country instead of once per row.
    QString intern(const QString& text)
    {
        const auto found = m_names.constFind(text);
        if (found != m_names.cend()) {
            return *found;
        }
        m_names.insert(text, text);
        return text;
    }

    // The districts of a region a row names: few by name, most as "ohne" the others.
    QString partsText(const QString& region, const QStringList& parts) const
    {
        const QStringList& children = m_children.value(region);
        // "ohne" lists the other direct children of the region, so it can only be used if each
        // named part is such a child and not an area further down.
        const bool allChildren =
            std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return children.contains(part); });
        QStringList names;
        // More than half must be named. Three of five districts give 6 > 5, and the text names the
        // two others after "ohne"; two of four give 4 > 4, which is false, and are named
        // themselves.
        if (allChildren && parts.size() * 2 > children.size()) {
            for (const QString& child : children) {
                if (!parts.contains(child)) {
                    names.append(m_areas.value(child).name);
                }
            }
            names.sort();
            return QStringLiteral("ohne ") + names.join(QStringLiteral(", "));
        }
        for (const QString& part : parts) {
            names.append(m_areas.value(part).name);
        }
        // Sorted, so that rows naming the same districts in a different order get the same text
        // and mergedRows() sees equal names.
        names.sort();
        return names.join(QStringLiteral(", "));
    }

    void readHolidays(const CsvTable& table, std::map<QString, std::vector<CatalogEntry>>& into)
    {
        const int country = table.required(u"Country");
        const int startColumn = table.required(u"StartDate");
        const int endColumn = table.required(u"EndDate");
        const int typeColumn = table.required(u"Type");
        const int nameColumn = table.required(u"Name");
        const int subdivisionColumn = table.column(u"Subdivisions");
        const int groupColumn = table.column(u"Groups");
        const int tagColumn = table.column(u"Tags");
        const int commentColumn = table.column(u"Comment");
        for (const CsvTable::Row& row : table.rows) {
            checkCountry(table, row, country);
            const QDate start = dayOf(table, row, startColumn, "StartDate");
            // An empty EndDate means a holiday of one day.
            const QDate end =
                row.fields[endColumn].trimmed().isEmpty() ? start : dayOf(table, row, endColumn, "EndDate");
            if (start > end) {
                refuseRow(table.shown, row.line, QStringLiteral("StartDate liegt nach EndDate"));
            }
            const QString name = germanText(row.fields[nameColumn]);
            // Only the bare name is measured here; add() keeps the limit once the part in
            // parentheses is joined to it.
            if (name.isEmpty() || name.size() > HolidayCatalog::kMaxNameLength) {
                refuseRow(
                    table.shown, row.line,
                    QStringLiteral("Name ist leer oder länger als %1 Zeichen").arg(HolidayCatalog::kMaxNameLength));
            }
            const QStringList subdivisions =
                subdivisionColumn >= 0 ? csvList(row.fields[subdivisionColumn]) : QStringList();
            const QStringList groups = groupColumn >= 0 ? csvList(row.fields[groupColumn]) : QStringList();
            // Codes are checked before rows are left out below, so an unknown one refuses the data
            // set even in a row that would not be served.
            for (const QString& code : subdivisions) {
                if (!m_areas.contains(code)) {
                    refuseRow(table.shown, row.line, QStringLiteral("unbekanntes Gebiet \"%1\"").arg(code.left(20)));
                }
            }
            for (const QString& code : groups) {
                if (!m_groups.contains(code)) {
                    refuseRow(table.shown, row.line, QStringLiteral("unbekannte Schulart \"%1\"").arg(code.left(20)));
                }
            }
            const QString type = row.fields[typeColumn].trimmed();
            const bool school = type == QLatin1String("School");
            // Other types and rows tagged Exception are left out without an error.
            if ((!school && type != QLatin1String("Public"))
                || (tagColumn >= 0 && csvList(row.fields[tagColumn]).contains(QLatin1String("Exception")))) {
                continue;
            }
            const QString comment = commentColumn >= 0 ? germanText(row.fields[commentColumn]) : QString();
            const HolidayRow base{start, end, school ? QStringLiteral("school") : QStringLiteral("public"), name};
            // A row that names neither area nor school type holds nationwide. It is filed under
            // the country's own code, whose rows overlapping() adds to those of the subdivision
            // asked for.
            if (subdivisions.isEmpty() && groups.isEmpty()) {
                add(into, m_country, base, comment.isEmpty() ? QStringList() : QStringList{comment});
                continue;
            }
            // Per region: whether the row names it whole, which of its districts, which school types.
            std::map<QString, std::pair<bool, QStringList>> regions;
            // A region that is named itself counts as whole, and districts of it named beside it
            // then add nothing to the text. Districts alone count only for school holidays: a
            // public holiday that names nothing but districts gives no entry.
            for (const QString& code : subdivisions) {
                if (!m_areas.value(code).iso.isEmpty()) {
                    regions[code].first = true;
                } else if (school) {
                    regions[regionOf(table, row, code)].second.append(code);
                }
            }
            std::map<QString, QStringList> groupsByRegion;
            // If the row names areas, they alone decide which regions get an entry, and the school
            // types only add to the text. If it names school types alone, the region of each one
            // is taken as whole.
            for (const QString& code : groups) {
                groupsByRegion[code.section(u'-', 0, 0)].append(code);
                if (subdivisions.isEmpty()) {
                    regions[code.section(u'-', 0, 0)].first = true;
                }
            }
            for (const auto& [region, named] : regions) {
                QStringList parts;
                if (!named.first) {
                    parts.append(partsText(region, named.second));
                }
                const QStringList& ofRegion = groupsByRegion[region];
                const QStringList& all = m_groupsOf.value(region);
                // School types are written only if some of the region's are left out: two of three
                // are named, while three of three would say nothing new.
                if (!ofRegion.isEmpty() && ofRegion.size() < all.size()) {
                    QStringList names;
                    for (const QString& code : ofRegion) {
                        names.append(m_groups.value(code));
                    }
                    parts.append(names.join(QStringLiteral(", ")));
                }
                if (!comment.isEmpty()) {
                    parts.append(comment);
                }
                // The key is never empty: each way into regions above has made sure that the area
                // has an ISO code.
                add(into, m_areas.value(region).iso, base, parts);
            }
        }
    }

    void add(std::map<QString, std::vector<CatalogEntry>>& into, const QString& key, HolidayRow row,
             const QStringList& parts)
    {
        const QString base = intern(row.name);
        if (!parts.isEmpty()) {
            QString part = parts.join(QStringLiteral("; "));
            // The 3 stands for the blank and the two parentheses. With a base of 20 characters 177
            // are left; a part of 180 is cut to 176 plus the ellipsis, and the name ends at
            // exactly 200. If no more than one character is left, the part is dropped and the base
            // stands alone.
            const qsizetype room = HolidayCatalog::kMaxNameLength - base.size() - 3;
            if (part.size() > room) {
                part = room > 1 ? part.left(room - 1) + u'…' : QString();
            }
            row.name = part.isEmpty() ? base : base + QStringLiteral(" (") + part + u')';
        }
        row.name = intern(row.name);
        row.type = intern(row.type);
        // The base goes along because mergedRows() falls back on it when parts of a region share
        // their dates.
        into[key].push_back(CatalogEntry{std::move(row), base});
    }

    QString m_country;
    QString m_folder;
    QString m_shownFolder;
    CsvBudget& m_budget;
    // Keyed by short name, the form in which the CSV files refer to areas; the ISO code is only a
    // value here.
    QHash<QString, DataSetArea> m_areas;
    QHash<QString, QStringList> m_children;
    // From the code of a school type to its German name.
    QHash<QString, QString> m_groups;
    // From a region's short name to the codes of all its school types, the full number that
    // readHolidays() compares a row with.
    QHash<QString, QStringList> m_groupsOf;
    QHash<QString, QString> m_names;
};

// One holiday per start, end and type: where parts of a region share the dates, the name without
// the part holds for them all.
std::vector<HolidayRow> mergedRows(std::vector<CatalogEntry> entries)
{
    // Brings entries with the same dates and type side by side, as the loop below compares
    // neighbours only. Stable, so that entries equal in all three keep the order they were read
    // in.
    std::stable_sort(entries.begin(), entries.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
        return std::tie(a.row.start, a.row.end, a.row.type) < std::tie(b.row.start, b.row.end, b.row.type);
    });
    std::vector<HolidayRow> rows;
    rows.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CatalogEntry& entry = entries[i];
        if (!rows.empty() && i > 0) {
            const CatalogEntry& previous = entries[i - 1];
            if (std::tie(previous.row.start, previous.row.end, previous.row.type)
                == std::tie(entry.row.start, entry.row.end, entry.row.type)) {
                // "Winterferien (Nord)" and "Winterferien (Süd)" on the same dates become one row
                // named "Winterferien". Entries whose names agree keep the name with its part.
                if (rows.back().name != entry.row.name) {
                    rows.back().name = previous.base;
                }
                continue;
            }
        }
        rows.push_back(entry.row);
    }
    rows.shrink_to_fit();
    return rows;
}

QStringList countryFolders(const QString& folder)
{
    // Other folders are passed over without an error: a country needs a name of two small letters
    // and a subdivisions.csv. read() turns the name into capitals for the country code.
    static const QRegularExpression shape(QStringLiteral("^[a-z]{2}$"));
    QStringList countries;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (shape.match(name).hasMatch()
            && QFileInfo::exists(folder + u'/' + name + QStringLiteral("/subdivisions.csv"))) {
            countries.append(name);
        }
    }
    return countries;
}

}  // namespace

QString OpenHolidaysFolder::attribution()
{
    // Travels with the data: toJson() writes it as the "attribution" that parse() demands.
    return QStringLiteral("Ferien- und Feiertagsdaten: OpenHolidays API (https://www.openholidaysapi.org, Projekt "
                          "OpenPotato), lizenziert unter der Open Database License (ODbL) 1.0 "
                          "(https://opendatacommons.org/licenses/odbl/1-0/).");
}

// Looks at the layout of the folder only. read() may still refuse what the files contain.
bool OpenHolidaysFolder::isDataSet(const QString& path)
{
    return QFileInfo(path).isDir() && !countryFolders(path).isEmpty();
}

HolidayCatalog OpenHolidaysFolder::read(const QString& folder)
{
    const QStringList countries = countryFolders(folder);
    if (countries.isEmpty()) {
        throw HolidayDataError(
            QStringLiteral("Kein Land des Datenbestands gefunden (erwartet z. B. de/subdivisions.csv)"));
    }
    CsvBudget budget;
    std::map<QString, std::vector<CatalogEntry>> entries;
    for (const QString& country : countries) {
        // A new reader for each country keeps the short names apart, while the budget and the
        // entries are handed on from one to the next.
        CountryReader(country.toUpper(), folder + u'/' + country, country, budget).read(entries);
    }
    std::map<QString, std::vector<HolidayRow>> rows;
    for (auto& [key, list] : entries) {
        // Each list is moved into mergedRows() and freed when that returns, so the entries and the
        // finished rows of all regions are not held in full side by side.
        rows.emplace(key, mergedRows(std::move(list)));
    }
    // of() refuses an empty map, which is what remains if the files hold no row that gave an
    // entry.
    return HolidayCatalog::of(attribution(), std::move(rows));
}

}  // namespace sorvantik::server
