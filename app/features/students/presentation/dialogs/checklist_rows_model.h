#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "packages/class_register/checklists/checklist_entity.h"

#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The rows of the checklist manager, one per checklist, hidden ones included: a checklist shown
// or hidden changes its row only, so the row and its buttons stay while the dialog is open.
class ChecklistRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { ChecklistIdRole = Qt::UserRole + 1, NameRole, HiddenRole, VisibilityGlyphRole, VisibilityTooltipRole };
    Q_ENUM(Role)

    explicit ChecklistRowsModel(QObject* parent = nullptr);

    void setChecklists(const QList<ChecklistEntity>& checklists);
};

}  // namespace sorvantik
