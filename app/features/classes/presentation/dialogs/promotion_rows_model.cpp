/*
 * Serves the promotion rows to QML as a flat list and changes them in place, without resetting the
 * list. setSelected() and setNewName() report whether something changed, so their caller knows
 * when to plan again, and setNotes() takes the findings of that plan back into the rows.
 */
#include "app/features/classes/presentation/dialogs/promotion_rows_model.h"

namespace sorvantik {

PromotionRowsModel::PromotionRowsModel(QList<Row> rows, QObject* parent)
    : QAbstractListModel(parent)
    , m_rows(std::move(rows))
{
}

int PromotionRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows under the invisible root only, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PromotionRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return row.source.name;
    case SubjectRole:
        // A class without a subject gives QML an empty string instead of an undefined value.
        return row.source.subject.value_or(QString());
    case SelectedRole:
        return row.selected;
    case NewNameRole:
        return row.newName;
    case NoteRole:
        return row.note;
    case NoteIsErrorRole:
        return row.noteIsError;
    default:
        return {};
    }
}

QHash<int, QByteArray> PromotionRowsModel::roleNames() const
{
    return {{NameRole, "name"},       {SubjectRole, "subject"}, {SelectedRole, "selected"},
            {NewNameRole, "newName"}, {NoteRole, "note"},       {NoteIsErrorRole, "noteIsError"}};
}

bool PromotionRowsModel::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].selected == selected) {
        return false;
    }
    m_rows[row].selected = selected;
    // Naming the role keeps views from rereading the rest of the row.
    Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    return true;
}

bool PromotionRowsModel::setNewName(int row, const QString& name)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].newName == name) {
        return false;
    }
    m_rows[row].newName = name;
    Q_EMIT dataChanged(index(row), index(row), {NewNameRole});
    return true;
}

void PromotionRowsModel::setNotes(const QList<std::pair<QString, bool>>& notes)
{
    // Stops at the shorter list, so a row beyond the end of `notes` keeps its old note.
    for (int row = 0; row < m_rows.size() && row < notes.size(); ++row) {
        // The flag is compared too, because the same text could change between error and hint.
        if (m_rows[row].note == notes[row].first && m_rows[row].noteIsError == notes[row].second) {
            continue;
        }
        m_rows[row].note = notes[row].first;
        m_rows[row].noteIsError = notes[row].second;
        Q_EMIT dataChanged(index(row), index(row), {NoteRole, NoteIsErrorRole});
    }
}

}  // namespace sorvantik
