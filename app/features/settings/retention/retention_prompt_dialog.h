#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

namespace sorvantik {

// One of the two retention prompts after start: the announcement of an automatic purge
// ("Aufschieben", "Vorher exportieren", "Jetzt löschen") or the question before one ("Behalten",
// "Vorher exportieren", "Endgültig löschen"). The destructive button closes it with true, the
// first button (after its step, for the announcement) with false.
class RetentionPromptModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showRetentionPrompt öffnet den Dialog.")
    Q_PROPERTY(QString message READ message CONSTANT)
    // Small and muted below the message; empty for the question.
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString keepLabel READ keepLabel CONSTANT)
    Q_PROPERTY(QString exportLabel READ exportLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)

public:
    // A step a button runs while the dialog is busy; `button` is the button that asked.
    using Step = std::function<QCoro::Task<void>(QObject* button)>;

    struct Texts
    {
        QString title;
        QString message;
        QString note;
        QString keepLabel;
        QString deleteLabel;
    };

    // Without `keepStep` the first button only closes the dialog.
    RetentionPromptModel(Texts texts, Step exportStep, Step keepStep, QObject* parent = nullptr);

    QString title() const { return m_texts.title; }
    QString message() const { return m_texts.message; }
    QString note() const { return m_texts.note; }
    QString keepLabel() const { return m_texts.keepLabel; }
    QString exportLabel() const { return QStringLiteral("Vorher exportieren"); }
    QString deleteLabel() const { return m_texts.deleteLabel; }

    // "Vorher exportieren": the export, the dialog stays open. Nothing while the dialog is busy.
    Q_INVOKABLE void exportFirst(QObject* button);
    // The first button: its step (if any), then the dialog closes with false if still shown.
    Q_INVOKABLE void keep(QObject* button, sorvantik::DialogFrameModel* dialog);

private:
    Texts m_texts;
    Step m_export;
    Step m_keep;
};

// Opens the prompt (the model is the dialog's, deleted after it closed) and yields true for the
// destructive button, false for the first one, none when it was dismissed.
QCoro::Task<std::optional<bool>> showRetentionPrompt(QObject* context, RetentionPromptModel* model);

}  // namespace sorvantik
