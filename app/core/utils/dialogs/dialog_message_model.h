#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The texts of the kit's own dialogs: the message and the button labels of a confirmation or a
// blocking notice.
class DialogMessageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DialogHelper legt die Texte an.")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    DialogMessageModel(QString message, QString confirmLabel, QString cancelLabel = {}, QObject* parent = nullptr);

    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    QString cancelLabel() const { return m_cancelLabel; }

private:
    QString m_message;
    QString m_confirmLabel;
    QString m_cancelLabel;
};

}  // namespace sorvantik
