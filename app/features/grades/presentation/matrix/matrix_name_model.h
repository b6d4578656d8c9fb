/*
 * Holds the pupils for the name column and offers each one's texts and keys to QML through named
 * roles.
 */
#pragma once

#include "packages/class_register/students/student_ui_model.h"

#include <QAbstractTableModel>
#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The pinned name column of the grade matrix: one name cell per pupil.
class MatrixNameModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Starts above Qt's own roles. A new role needs a case in data and a name in roleNames.
    enum Role { NameRole = Qt::UserRole + 1, SpokenRole, StudentIdRole, RowKeyRole, ColKeyRole };

    explicit MatrixNameModel(QObject* parent = nullptr);

    // Replaces all rows; delegates are rebuilt.
    void reset(QList<StudentUIModel> students);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<StudentUIModel> m_students;
};

}  // namespace sorvantik
