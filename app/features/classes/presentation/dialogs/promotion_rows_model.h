#pragma once

#include "packages/class_register/classes/school_class_entity.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The rows of the promotion dialog: per source class whether it is selected, the name typed for
// it, and what the current plan says under its field (an error or the hint of an existing
// class). A row changes in place, so a field keeps its focus while the teacher types.
class PromotionRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Zeilen gehören zum Übernehmen-Dialog.")

public:
    enum Role { NameRole = Qt::UserRole + 1, SubjectRole, SelectedRole, NewNameRole, NoteRole, NoteIsErrorRole };

    struct Row
    {
        SchoolClassEntity source;
        QString newName;
        bool selected = true;
        QString note;
        bool noteIsError = false;
    };

    explicit PromotionRowsModel(QList<Row> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    bool setSelected(int row, bool selected);
    bool setNewName(int row, const QString& name);
    // Replaces the notes, announcing only the rows whose note changed.
    void setNotes(const QList<std::pair<QString, bool>>& notes);

private:
    QList<Row> m_rows;
};

}  // namespace sorvantik
