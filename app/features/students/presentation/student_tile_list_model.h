#pragma once

#include "app/core/utils/keyed_list_model.h"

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

// One pupil's tile: avatar letter, name and chips; an unreadable pupil row has no actions.
struct StudentTileRow
{
    QString id;
    QString name;
    QString initial;
    QList<StudentTileChip> chips;
    bool unreadable = false;

    friend bool operator==(const StudentTileRow&, const StudentTileRow&) = default;
};

// The tiles of the student list, one per pupil: a ticked chip changes that pupil's row only.
class StudentTileListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { StudentIdRole = Qt::UserRole + 1, NameRole, InitialRole, ChipsRole, UnreadableRole };
    Q_ENUM(Role)

    explicit StudentTileListModel(QObject* parent = nullptr);

    void setRows(QList<StudentTileRow> rows);
    const QList<StudentTileRow>& rows() const { return m_rows; }

private:
    QList<StudentTileRow> m_rows;
};

}  // namespace sorvantik
