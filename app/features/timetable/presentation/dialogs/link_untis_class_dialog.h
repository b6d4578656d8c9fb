#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "packages/class_register/classes/class_import.h"
#include "packages/class_register/classes/school_class_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class ClassCommands;
class Container;

// The WebUntis course of an imported lesson: its class and subject texts that are not empty,
// joined by " · ".
QString untisCourseLabel(const TimetableLesson& lesson);
// The course's WebUntis ids; a missing id (or one no class could carry) counts as 0.
ExternalClassRef untisCourseRef(const TimetableLesson& lesson);

// "Klasse zuordnen": links an imported course to one of the teacher's classes, so its lessons
// show under that class in every week.
class LinkUntisClassDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LinkUntisClassDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString selectLabel READ selectLabel CONSTANT)
    Q_PROPERTY(QStringList classEntries READ classEntries CONSTANT)
    Q_PROPERTY(int classIndex READ classIndex NOTIFY chosenChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(bool canLink READ canLink NOTIFY chosenChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString linkLabel READ linkLabel CONSTANT)

public:
    LinkUntisClassDialog(TimetableLesson lesson, QList<SchoolClassEntity> classes,
                         std::shared_ptr<ClassCommands> commands, QObject* opener, QObject* parent = nullptr);

    // Opens the dialog over the context with the viewed year's classes; returns at once.
    static void show(QObject* context, const TimetableLesson& lesson, Container& container);

    QString message() const;
    QString selectLabel() const { return QStringLiteral("Klasse auswählen"); }
    QStringList classEntries() const;
    int classIndex() const { return m_chosen; }
    QString note() const
    {
        return QStringLiteral("Alle Stunden dieses Kurses erscheinen danach unter der gewählten Klasse – auch in "
                              "anderen Wochen.");
    }
    bool canLink() const { return m_chosen >= 0; }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString linkLabel() const { return QStringLiteral("Zuordnen"); }
    // By name in code-unit order.
    const QList<SchoolClassEntity>& classes() const { return m_classes; }

    Q_INVOKABLE void chooseClass(int index);
    Q_INVOKABLE void link(QObject* button, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void chosenChanged();

private:
    TimetableLesson m_lesson;
    QList<SchoolClassEntity> m_classes;
    std::shared_ptr<ClassCommands> m_commands;
    QPointer<QObject> m_opener;
    int m_chosen = -1;
};

}  // namespace sorvantik
