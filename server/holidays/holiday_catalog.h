#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <map>
#include <stdexcept>
#include <vector>

namespace sorvantik::server {

// One holiday as GET /holidays answers it.
struct HolidayRow
{
    QDate start;
    QDate end;
    QString type;  // "school" or "public"
    QString name;
};

// A holiday data file that cannot be taken: the reason names the line of the first bad row.
class HolidayDataError : public std::runtime_error
{
public:
    explicit HolidayDataError(const QString& reason)
        : std::runtime_error(reason.toStdString())
        , m_reason(reason)
    {
    }
    const QString& reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

// The holidays the server hands out, per country ("DE": nationwide) and subdivision ("DE-NI"),
// with the attribution their licence asks for. The file is one JSON object: "attribution" (text)
// and, per code, a list of {"start_date", "end_date", "type", "name"}.
class HolidayCatalog
{
public:
    // Larger files are refused before they are read.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxNameLength = 200;

    // Reads and checks the whole text; throws HolidayDataError at the first fault, so a bad file
    // never yields part of its rows.
    static HolidayCatalog parse(QByteArrayView text);
    // A catalog made elsewhere (the data set's CSV files); throws HolidayDataError when it is empty.
    static HolidayCatalog of(QString attribution, std::map<QString, std::vector<HolidayRow>> rows);
    // The text `parse` reads back: one holiday per line, so an operator's editor finds a bad one.
    QByteArray toJson() const;

    const QString& attribution() const noexcept { return m_attribution; }
    // A region of the app's region list, or one the data names: a known region without holidays in
    // a window answers an empty list, any other code is no region at all.
    bool knowsSubdivision(const QString& code) const;
    // The holidays of the country and of the subdivision that overlap [from, to], whole (not cut
    // to the window), by start and then type.
    std::vector<HolidayRow> overlapping(const QString& country, const QString& subdivision, QDate from, QDate to) const;
    int regionCount() const noexcept { return int(m_rows.size()); }
    int rowCount() const;

private:
    QString m_attribution;
    std::map<QString, std::vector<HolidayRow>> m_rows;
};

}  // namespace sorvantik::server
