#pragma once

#include "app/core/utils/keyed_list_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// One pupil of a list to tick pupils in.
struct StudentPickRow
{
    QString id;
    QString name;
    bool selected = false;
};

// The pupils of a dialog that picks some of them, each with its tick: a tick changes that pupil's
// row only, another list (another class) resets the model.
class StudentPickRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { StudentIdRole = Qt::UserRole + 1, NameRole, SelectedRole };
    Q_ENUM(Role)

    explicit StudentPickRowsModel(QObject* parent = nullptr);

    void setRows(const QList<StudentPickRow>& rows);
};

}  // namespace sorvantik
