/*
 * Asks for a number of minutes in a dialog: the model holds the field's text, save closes with
 * that text, and the waiting coroutine parses it once the dialog is gone.
 */
#include "app/features/grades/presentation/dialogs/late_minutes_dialog.h"

#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/presentation/dialogs/late_minutes.h"

namespace sorvantik {

LateMinutesDialog::LateMinutesDialog(QObject* parent)
    : QObject(parent)
{
}

void LateMinutesDialog::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    Q_EMIT textChanged();
}

int LateMinutesDialog::maxDigits() const
{
    return LateMinutes::maxDigits;
}

void LateMinutesDialog::save(DialogFrameModel* dialog)
{
    if (dialog) {
        dialog->close(m_text);
    }
}

QCoro::Task<std::optional<double>> showLateMinutesDialog(QObject* context)
{
    auto* model = new LateMinutesDialog();
    DialogDescription description;
    description.title = QStringLiteral("Verspätung in Minuten");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/LateMinutesContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/LateMinutesActions.qml"));
    description.model = model;
    description.options.forceFixedWidth = false;
    // The model is created without a parent, so the dialog is told to dispose of it; it must not
    // be used after the wait below.
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> result = co_await DialogHelper::showResponsiveDialog(context, description);
    if (!result) {
        co_return std::nullopt;
    }
    // Text that does not parse gives none too, so callers cannot tell it from cancelling.
    co_return LateMinutes::parse(result->toString());
}

}  // namespace sorvantik
