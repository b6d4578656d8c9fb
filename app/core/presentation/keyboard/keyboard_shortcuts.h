#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// What the reference "Tastaturkürzel" shows: the catalogue's groups in order, each with its
// title, description and rows (keys and label).
class KeyboardShortcutsReferenceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showKeyboardShortcuts öffnet die Übersicht.")
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    explicit KeyboardShortcutsReferenceModel(QObject* parent = nullptr);

    QVariantList groups() const { return m_groups; }
    QString closeLabel() const { return QStringLiteral("Schließen"); }

private:
    QVariantList m_groups;
};

// Shows the reference of every keyboard shortcut over the context's window; completes when it
// closes.
QCoro::Task<void> showKeyboardShortcuts(QObject* context);

}  // namespace sorvantik
