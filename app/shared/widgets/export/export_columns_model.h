#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <qqmlregistration.h>

namespace sorvantik {

// The column fields of the checklist export: one text per column, in order; an empty text is a
// column without heading. Any number of columns, none included.
class ExportColumnsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Der Exportdialog legt die Spalten an.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { textRole = Qt::UserRole + 1, numberRole };

    explicit ExportColumnsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_texts.size()); }
    const QStringList& texts() const { return m_texts; }

    // Every column replaced by new fields with these texts.
    void replaceAll(const QStringList& texts);
    Q_INVOKABLE void add();
    Q_INVOKABLE void remove(int row);
    // From a field as the teacher types.
    Q_INVOKABLE void setText(int row, const QString& text);

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_texts;
};

}  // namespace sorvantik
