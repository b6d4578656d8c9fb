#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/core/webuntis/untis_credentials_input.h"
#include "packages/core/async/write_outcome.h"
#include "packages/webuntis/untis_credentials.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// What the credentials dialog reads and writes: the stored credentials, their save, and the
// disconnect dialog over the section that opened it.
struct WebUntisCredentialsPort
{
    std::function<QCoro::Task<std::optional<UntisCredentials>>()> load;
    std::function<QCoro::Task<WriteOutcome<>>(UntisCredentialsInput)> save;
    std::function<void(QObject* section, std::function<void()> onSaved)> disconnect;
};

// The port over a session: the stored credentials of its WebUntis service, saveUntisCredentials,
// and the shared disconnect dialog with its choice. Holds the session weakly.
WebUntisCredentialsPort sessionCredentialsPort(const std::shared_ptr<Container>& session);

// The four fields of "WebUntis konfigurieren" while it is open. The stored credentials fill them
// when they arrive, only while the dialog is still open. "Speichern" stores the values as
// WebUntis takes them (UntisCredentialsInput: trimmed names, the password as typed) and closes
// the dialog; an empty field saves nothing, a failed save keeps the values.
class WebUntisCredentialsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showWebUntisDialog öffnet den Dialog.")
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY fieldsChanged)
    Q_PROPERTY(QString school READ school WRITE setSchool NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString serverLabel READ serverLabel CONSTANT)
    Q_PROPERTY(QString serverHint READ serverHint CONSTANT)
    Q_PROPERTY(QString schoolLabel READ schoolLabel CONSTANT)
    Q_PROPERTY(QString schoolHint READ schoolHint CONSTANT)
    Q_PROPERTY(QString usernameLabel READ usernameLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString disconnectLabel READ disconnectLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    WebUntisCredentialsModel(QObject* section, WebUntisCredentialsPort port, std::function<void()> onSaved,
                             QObject* parent = nullptr);

    QString server() const { return m_server; }
    void setServer(const QString& text);
    QString school() const { return m_school; }
    void setSchool(const QString& text);
    QString username() const { return m_username; }
    void setUsername(const QString& text);
    QString password() const { return m_password; }
    void setPassword(const QString& text);
    QString note() const
    {
        return QStringLiteral("Die Zugangsdaten werden verschlüsselt auf diesem Gerät gespeichert.");
    }
    QString serverLabel() const { return QStringLiteral("Server"); }
    QString serverHint() const;
    QString schoolLabel() const { return QStringLiteral("Schulname"); }
    QString schoolHint() const { return QStringLiteral("Der Teil hinter „?school=“ in deiner WebUntis-Adresse"); }
    QString usernameLabel() const { return QStringLiteral("Benutzername"); }
    QString passwordLabel() const { return QStringLiteral("Passwort"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString disconnectLabel() const { return QStringLiteral("Trennen"); }
    QString deleteGlyph() const;

    bool isOpen() const { return m_open; }
    void markClosed() { m_open = false; }
    // Asks for the stored credentials; they fill the fields if the dialog is still open then.
    QCoro::Task<void> load();

    // The dialog's guarded actions (nothing while the other runs).
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void disconnect(QObject* button, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> runSave(QPointer<DialogFrameModel> dialog);
    QCoro::Task<void> runDisconnect(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void fieldsChanged();

private:
    void setField(QString& field, const QString& text);

    QPointer<QObject> m_section;
    WebUntisCredentialsPort m_port;
    std::function<void()> m_onSaved;
    QString m_server;
    QString m_school;
    QString m_username;
    QString m_password;
    bool m_open = true;
};

// Opens "WebUntis konfigurieren" over the section; ends when the dialog has closed. onSaved runs
// after a save that took effect and after a disconnect that did, while the section is shown.
QCoro::Task<void> showWebUntisDialog(QObject* section, WebUntisCredentialsPort port, std::function<void()> onSaved);

}  // namespace sorvantik
