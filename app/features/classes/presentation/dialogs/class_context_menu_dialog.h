#pragma once

#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <functional>

namespace sorvantik {

// One entry of the class menu. Its action starts after the menu has closed, with the menu's
// context, container and class.
struct ClassMenuEntry
{
    using Action =
        std::function<QCoro::Task<void>(QObject* context, Container& container, SchoolClassUIModel schoolClass)>;

    // A Material Icons name's glyph.
    QString glyph;
    QString label;
    Action action;
    bool dividerBefore = false;
    // In the error colour, the label bold.
    bool destructive = false;
};

// The entries of the class menu, in their order. Features add theirs here at their place.
QList<ClassMenuEntry> classMenuEntries();

// The open menu: its title and entries; the content closes the dialog with the chosen index.
class ClassMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showClassContextMenu öffnet das Menü.")
    // {"label", "glyph", "destructive", "dividerBefore"} per entry.
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    explicit ClassMenuModel(const QList<ClassMenuEntry>& entries, QObject* parent = nullptr);

    QVariantList entries() const { return m_entries; }
    QString closeLabel() const { return QStringLiteral("Schließen"); }

private:
    QVariantList m_entries;
};

// Opens the menu "Optionen für " + name over the context's window and returns at once.
void showClassContextMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass);
// The same with the given entries.
QCoro::Task<void> runClassMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass,
                               QList<ClassMenuEntry> entries);

// Asks, then deletes the class with all its data behind a progress overlay.
QCoro::Task<void> showDeleteConfirmDialog(QObject* context, Container& container, SchoolClassUIModel schoolClass);

}  // namespace sorvantik
