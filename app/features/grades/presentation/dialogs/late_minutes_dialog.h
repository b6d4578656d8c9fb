#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// "Verspätung in Minuten": one number field that starts at 5 with its text selected, so typing
// replaces it; at most three digits.
class LateMinutesDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showLateMinutesDialog öffnet den Dialog.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int maxDigits READ maxDigits CONSTANT)
    Q_PROPERTY(QString suffix READ suffix CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    explicit LateMinutesDialog(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxDigits() const;
    QString suffix() const { return QStringLiteral("Min."); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    // Closes the dialog with the field's text.
    Q_INVOKABLE void save(sorvantik::DialogFrameModel* dialog);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text = QStringLiteral("5");
};

// Asks for the minutes of a late arrival over the context's window: the minutes, or none when
// cancelled, dismissed or saved empty.
QCoro::Task<std::optional<double>> showLateMinutesDialog(QObject* context);

}  // namespace sorvantik
