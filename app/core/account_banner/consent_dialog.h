#pragma once

#include "app/core/legal/legal_doc.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <exception>

namespace sorvantik {

class ViewModel;

enum class ConsentDialogMode { consent, acknowledgement };

// What a failed consent shows, and whether the dialog then offers the app update.
struct ConsentFailure
{
    QString text;
    bool offerUpdate = false;

    friend bool operator==(const ConsentFailure&, const ConsentFailure&) = default;
};

// A version mismatch gets its sentence (the update offered unless the server is ahead); a lost
// connection or a time-out asks for the internet; any other failure is described as it is.
ConsentFailure consentFailureOf(std::exception_ptr failure);

// The height of the documents area: 45 % of the window, within 200 to 460.
double consentDocumentsHeight(double windowHeight);

// The updated legal texts and the teacher's answer, sent through the opener's container.
class ConsentDialog
{
public:
    // Completes when the dialog has closed, or at once when the documents cannot be loaded.
    static QCoro::Task<void> show(ViewModel* opener, ConsentDialogMode mode);
};

// The state of one open consent dialog.
class ConsentDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ConsentDialog öffnet den Dialog.")
    Q_PROPERTY(bool consentMode READ consentMode CONSTANT)
    Q_PROPERTY(QString lead READ lead CONSTANT)
    // {"title", "stand", "expanded", "document"} per shown document, in order.
    Q_PROPERTY(QVariantList documents READ documents CONSTANT)
    Q_PROPERTY(QString acceptLabel READ acceptLabel CONSTANT)
    Q_PROPERTY(QString laterLabel READ laterLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT)
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool offerUpdate READ offerUpdate NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // The hint of the disabled confirm button in consent mode; empty otherwise.
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY changed)

public:
    ConsentDialogModel(ViewModel* opener, ConsentDialogMode mode, LegalDoc terms, LegalDoc privacy,
                       QObject* parent = nullptr);

    bool consentMode() const { return m_mode == ConsentDialogMode::consent; }
    QString lead() const;
    QVariantList documents() const;
    QString acceptLabel() const
    {
        return QStringLiteral("Ich akzeptiere die Nutzungsbedingungen und die Datenschutzerklärung.");
    }
    QString laterLabel() const { return QStringLiteral("Später"); }
    QString confirmLabel() const;
    QString updateLabel() const { return QStringLiteral("App aktualisieren"); }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    bool offerUpdate() const { return m_offerUpdate; }
    bool canConfirm() const { return !m_busy && (!consentMode() || m_accepted); }
    QString confirmHint() const;

    Q_INVOKABLE double documentsHeight(double windowHeight) const { return consentDocumentsHeight(windowHeight); }
    // Sends the answer; the dialog closes once it went through.
    Q_INVOKABLE void confirm(sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void openUpdate();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> run(QPointer<DialogFrameModel> dialog);

    QPointer<ViewModel> m_opener;
    ConsentDialogMode m_mode;
    LegalDoc m_terms;
    LegalDoc m_privacy;
    bool m_accepted = false;
    bool m_busy = false;
    QString m_error;
    bool m_offerUpdate = false;
};

}  // namespace sorvantik
