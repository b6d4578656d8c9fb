#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace sorvantik {

// The base of every list a screen hands to QML: rows with a key and one value per role (roles
// count from Qt::UserRole + 1 in the order of `roleNames`). A new list with the same keys in the
// same order changes only the rows that differ, with the roles that differ, so their delegates
// stay; any other list resets the model, unless it is merged. A screen's model derives from it
// with a roles enum and a typed setter that turns its rows into values.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Row
    {
        QString key;
        QList<QVariant> values;
    };

    KeyedListModel(QList<QByteArray> roleNames, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    void setKeyedRows(QList<Row> rows);
    // Keeps the rows whose keys remain (moved to their new places, changed in the roles that
    // differ), removes the others and inserts the new ones, so a Repeater recreates only the items
    // of what came or went. Keys must be unique within the list.
    void mergeKeyedRows(QList<Row> rows);

private:
    // Row i takes the values of `row`, announcing the roles that differ.
    void updateRow(qsizetype i, Row row);

    QList<QByteArray> m_roleNames;
    QList<Row> m_rows;
};

}  // namespace sorvantik
