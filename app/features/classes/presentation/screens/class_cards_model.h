#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "packages/class_register/classes/school_class_ui_model.h"

#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The cards of the class overview in their order, one per class: a renamed or recoloured class
// changes its card only.
class ClassCardsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // hue: a number, or undefined for the theme's own colour.
    enum Role { ClassIdRole = Qt::UserRole + 1, NameRole, SubjectRole, HueRole, BadgeRole, ShortBadgeRole };
    Q_ENUM(Role)

    explicit ClassCardsModel(QObject* parent = nullptr);

    void setClasses(const QList<SchoolClassUIModel>& classes);
};

}  // namespace sorvantik
