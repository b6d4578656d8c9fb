#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "packages/settings/region_tables.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The region picker's rows, one per region of the country it shows, in table order: a stored
// region moves the check mark between two rows, another country is a new list.
class RegionRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, TickedRole };
    Q_ENUM(Role)

    explicit RegionRowsModel(QObject* parent = nullptr);

    // The regions with the check mark on `checkedCode` (none when it is empty).
    void setRegions(const QList<RegionName>& regions, const QString& checkedCode);
    QString codeAt(int row) const { return data(index(row), CodeRole).toString(); }
};

}  // namespace sorvantik
