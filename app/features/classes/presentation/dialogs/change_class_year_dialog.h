#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

// The change-year dialog while it is open: the years the class may move to and the one chosen.
class ChangeClassYearModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ChangeClassYearDialog öffnet den Dialog.")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString chooserLabel READ chooserLabel CONSTANT)
    Q_PROPERTY(QStringList choices READ choices CONSTANT)
    // -1 while none is chosen.
    Q_PROPERTY(int chosenIndex READ chosenIndex WRITE setChosenIndex NOTIFY changed)
    Q_PROPERTY(QString moveLabel READ moveLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    ChangeClassYearModel(QObject* context, SchoolClassUIModel schoolClass, QStringList available,
                         std::shared_ptr<ClassCommands> commands, QObject* parent = nullptr);

    QString message() const;
    QString chooserLabel() const { return QStringLiteral("Neues Schuljahr"); }
    QStringList choices() const { return m_choices; }
    int chosenIndex() const { return m_chosen; }
    void setChosenIndex(int index);
    QString moveLabel() const { return QStringLiteral("Verschieben"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }

    // Moves the class; the dialog closes once the move went through.
    Q_INVOKABLE void move(QObject* button, sorvantik::DialogFrameModel* dialog);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runMove(QPointer<DialogFrameModel> dialog);

    QPointer<QObject> m_context;
    SchoolClassUIModel m_class;
    QStringList m_choices;
    std::shared_ptr<ClassCommands> m_commands;
    int m_chosen = -1;
};

class ChangeClassYearDialog
{
public:
    // Moves the class with all its data into the chosen year; completes when the dialog closes.
    static QCoro::Task<void> show(QObject* context, Container& container, SchoolClassUIModel schoolClass);
};

}  // namespace sorvantik
