#pragma once

#include "app/core/utils/keyed_list_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// One course of the mapping dialog: its label and the index of its current choice.
struct ClassImportRow
{
    QString key;
    QString label;
    int choice = 0;
};

// The mapping dialog's courses (roles label, choice): a new choice changes its row only.
class ClassImportRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { LabelRole = Qt::UserRole + 1, ChoiceRole };
    Q_ENUM(Role)

    explicit ClassImportRowsModel(QObject* parent = nullptr);

    void setRows(const QList<ClassImportRow>& rows);
};

}  // namespace sorvantik
