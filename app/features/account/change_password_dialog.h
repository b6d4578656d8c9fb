#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

class Container;

// The first failed check of the password change, in order; none when it may be sent. Nothing is
// trimmed.
std::optional<QString> changePasswordInputError(const QString& current, const QString& next, const QString& repeat);

// Opens the password change over the calling view; the change is the sign-in controller's.
QCoro::Task<void> showChangePasswordDialog(QObject* context, Container& root);

// The state of one open password-change dialog.
class ChangePasswordModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showChangePasswordDialog öffnet den Dialog.")
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString currentLabel READ currentLabel CONSTANT)
    Q_PROPERTY(QString nextLabel READ nextLabel CONSTANT)
    Q_PROPERTY(QString repeatLabel READ repeatLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY changed)
    Q_PROPERTY(QString next READ next WRITE setNext NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    ChangePasswordModel(QObject* opener, Container& root, QObject* parent = nullptr);
    ~ChangePasswordModel() override;

    QString intro() const;
    QString currentLabel() const { return QStringLiteral("Aktuelles Passwort"); }
    QString nextLabel() const { return QStringLiteral("Neues Passwort (mind. 8 Zeichen)"); }
    QString repeatLabel() const { return QStringLiteral("Neues Passwort wiederholen"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString submitLabel() const { return QStringLiteral("Passwort ändern"); }
    QString current() const { return m_current; }
    void setCurrent(const QString& text);
    QString next() const { return m_next; }
    void setNext(const QString& text);
    QString repeat() const { return m_repeat; }
    void setRepeat(const QString& text);
    QString errorText() const { return m_error; }
    QString progressText() const { return m_progress; }
    bool busy() const { return m_busy; }

    // The dialog's frame, from its content: the busy change keeps it open, and the change that went
    // through closes it.
    Q_INVOKABLE void attach(sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> run();
    void setBusy(bool busy);

    QPointer<QObject> m_opener;
    Container& m_root;
    QPointer<DialogFrameModel> m_dialog;
    QString m_current;
    QString m_next;
    QString m_repeat;
    QString m_error;
    QString m_progress;
    bool m_busy = false;
};

}  // namespace sorvantik
