#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace sorvantik {

// One row of a grid layer: a key that names what the row draws (a lesson, a period) and the
// values its delegate reads.
struct KeyedRow
{
    QString key;
    QVariantMap values;

    friend bool operator==(const KeyedRow&, const KeyedRow&) = default;
};

// A layer's rows for a Repeater that keeps its delegates: a new list keeps the rows whose keys
// remain (their values change in place), removes the others and inserts the new ones, so a
// rebuild recreates only the items of what came or went.
class KeyedRowsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { rowRole = Qt::UserRole + 1, keyRole };

    explicit KeyedRowsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Keys must be unique within the list.
    void setRows(const QList<KeyedRow>& rows);
    const QList<KeyedRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

Q_SIGNALS:
    void countChanged();

private:
    QList<KeyedRow> m_rows;
};

}  // namespace sorvantik
