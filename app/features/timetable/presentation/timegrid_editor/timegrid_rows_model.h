#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace sorvantik {

// What one row of the time-grid form shows. The texts are the row's field texts, which the form
// holds per position; `revision` counts the times the form gave the position new texts, so a
// field takes them even when they equal what it showed before the teacher typed.
struct TimegridRowLook
{
    QString number;
    QString startText;
    QString endText;
    int revision = 0;
    bool startMissing = false;
    bool endMissing = false;
    // Empty: no break line above the row.
    QString breakText;
    // Empty: no fault line below the row.
    QString faultText;

    friend bool operator==(const TimegridRowLook&, const TimegridRowLook&) = default;
};

// The rows of the time-grid form, one per position. Rows come and go only at the end, so a
// position's delegate (and the field that has the focus) stays while rows above it are removed.
class TimegridRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        StartTextRole,
        EndTextRole,
        RevisionRole,
        StartMissingRole,
        EndMissingRole,
        BreakTextRole,
        FaultTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<TimegridRowLook>& rows() const { return m_rows; }
    // Changes the rows that differ, with the roles that differ; adds or removes rows at the end.
    void setRows(const QList<TimegridRowLook>& rows);
    // Every delegate is made anew.
    void resetRows(const QList<TimegridRowLook>& rows);

private:
    QList<TimegridRowLook> m_rows;
};

}  // namespace sorvantik
