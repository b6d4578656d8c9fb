#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_ui_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// "Namen bearbeiten": renames one pupil, or deletes it after the usual question. An empty name
// is refused per field and nothing is written.
class StudentEditDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("StudentEditDialog::show öffnet den Dialog.")
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY changed)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY changed)
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY changed)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY changed)
    Q_PROPERTY(QString firstNameLabel READ firstNameLabel CONSTANT)
    Q_PROPERTY(QString lastNameLabel READ lastNameLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    StudentEditDialog(StudentUIModel student, std::shared_ptr<StudentCommands> commands, QObject* opener,
                      QObject* parent = nullptr);

    // Opens the dialog over the context; returns at once.
    static void show(QObject* context, Container& container, StudentUIModel student);

    QString firstName() const { return m_firstName; }
    void setFirstName(const QString& name);
    QString lastName() const { return m_lastName; }
    void setLastName(const QString& name);
    QString firstNameError() const { return m_firstNameError; }
    QString lastNameError() const { return m_lastNameError; }
    QString firstNameLabel() const { return QStringLiteral("Vorname"); }
    QString lastNameLabel() const { return QStringLiteral("Nachname"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString deleteLabel() const { return QStringLiteral("Löschen"); }
    QString deleteGlyph() const;

    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void remove(QObject* button, sorvantik::DialogFrameModel* dialog);
    // Checks both names, then renames; the dialog closes only when the rename took effect.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);
    // Closes the dialog, then asks and deletes over the opening view.
    QCoro::Task<void> deleteStudent(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void changed();

private:
    StudentUIModel m_student;
    std::shared_ptr<StudentCommands> m_commands;
    QPointer<QObject> m_opener;
    QString m_firstName;
    QString m_lastName;
    QString m_firstNameError;
    QString m_lastNameError;
};

}  // namespace sorvantik
