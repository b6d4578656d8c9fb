#pragma once

#include "app/core/utils/keyed_list_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// One row of a settings form: what it is and the value it shows (a date, a choice).
struct LabelValueRow
{
    // Names the row across updates: a new value changes that row only.
    QString key;
    QString label;
    QString value;
};

// The rows of a settings form, each a label and its value (roles label, value): a changed value
// changes its row only, so the row's button keeps its focus.
class LabelValueRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole };
    Q_ENUM(Role)

    explicit LabelValueRowsModel(QObject* parent = nullptr);

    void setRows(const QList<LabelValueRow>& rows);
    QString valueAt(int row) const { return data(index(row), ValueRole).toString(); }
};

}  // namespace sorvantik
