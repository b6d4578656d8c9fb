#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// One checklist chip of a pupil's tile.
struct StudentTileChip
{
    QString id;
    QString label;
    bool ticked = false;

    friend bool operator==(const StudentTileChip&, const StudentTileChip&) = default;
};

// One pupil's tile: avatar letter, name and chips.
struct StudentTileRow
{
    QString id;
    QString name;
    QString initial;
    QList<StudentTileChip> chips;

    friend bool operator==(const StudentTileRow&, const StudentTileRow&) = default;
};

// The tiles of the student list. A new list of the same pupils in the same order changes only
// the rows that differ (a ticked chip touches one tile); any other list resets the model.
class StudentTileListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { StudentIdRole = Qt::UserRole + 1, NameRole, InitialRole, ChipsRole };
    Q_ENUM(Role)

    explicit StudentTileListModel(QObject* parent = nullptr);

    void setRows(QList<StudentTileRow> rows);
    const QList<StudentTileRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<StudentTileRow> m_rows;
};

}  // namespace sorvantik
