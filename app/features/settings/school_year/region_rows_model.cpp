/*
 * Turns the regions of a country into keyed rows of code, name and tick for the base list.
 */
#include "app/features/settings/school_year/region_rows_model.h"

namespace sorvantik {

RegionRowsModel::RegionRowsModel(QObject* parent)
    : KeyedListModel({"code", "name", "ticked"}, parent)
{
}

void RegionRowsModel::setRegions(const QList<RegionName>& regions, const QString& checkedCode)
{
    QList<Row> rows;
    rows.reserve(regions.size());
    for (const RegionName& region : regions) {
        // The code is also the key, so a moved tick changes values, not keys.
        rows.append(Row{region.code, {region.code, region.name, !checkedCode.isEmpty() && region.code == checkedCode}});
    }
    setKeyedRows(std::move(rows));
}

}  // namespace sorvantik
