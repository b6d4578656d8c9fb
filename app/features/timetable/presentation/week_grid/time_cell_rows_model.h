#pragma once

#include "app/core/utils/keyed_list_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// A period's label on the time axis: "2." and its times, placed from `startY` for `extent`
// pixels.
struct TimeCellRow
{
    int period = 0;
    QString number;
    QString times;
    double startY = 0;
    double extent = 0;

    friend bool operator==(const TimeCellRow&, const TimeCellRow&) = default;
};

// The time column of a grid view, keyed by period (roles number, times, startY, extent).
class TimeCellRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit TimeCellRowsModel(QObject* parent = nullptr);

    void setRows(const QList<TimeCellRow>& rows);
    const QList<TimeCellRow>& rows() const { return m_rows; }

private:
    QList<TimeCellRow> m_rows;
};

}  // namespace sorvantik
