#pragma once

#include "app/core/utils/keyed_list_model.h"

#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// An empty-period cell of a day: its period, placed from `startY` for `extent` pixels, and whether
// no lesson takes it.
struct SlotRow
{
    int period = 0;
    double startY = 0;
    double extent = 0;
    bool free = false;

    friend bool operator==(const SlotRow&, const SlotRow&) = default;
};

// A day's empty-period layer, keyed by period (roles period, startY, extent, free).
class SlotRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit SlotRowsModel(QObject* parent = nullptr);

    void setRows(const QList<SlotRow>& rows);
    const QList<SlotRow>& rows() const { return m_rows; }

private:
    QList<SlotRow> m_rows;
};

}  // namespace sorvantik
