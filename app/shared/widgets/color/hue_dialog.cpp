/*
 * Opens a dialog for picking a hue and returns the result through a coroutine. showHueDialog()
 * creates the model that the QML content binds to, waits for the dialog to close and turns its
 * result into an optional hue. The model and the returned value both keep to 0 to 360.
 */
#include "app/shared/widgets/color/hue_dialog.h"

#include "app/core/utils/dialogs/dialog_helper.h"

#include <algorithm>

namespace sorvantik {

HueDialogModel::HueDialogModel(HueToColor hueToColor, HuePreview preview, double initialHue, QObject* parent)
    : QObject(parent)
    , m_hueToColor(std::move(hueToColor))
    , m_preview(std::move(preview))
    , m_previewModel(m_preview.model)
    , m_hue(std::clamp(initialHue, 0.0, 360.0))
{
}

void HueDialogModel::setHue(qreal hue)
{
    // Clamping comes before the comparison, so setting 400 while the hue is 360 emits nothing.
    hue = std::clamp<qreal>(hue, 0, 360);
    if (m_hue == hue) {
        return;
    }
    m_hue = hue;
    Q_EMIT hueChanged();
}

QColor HueDialogModel::colorFor(qreal hue) const
{
    return m_hueToColor ? m_hueToColor(hue) : QColor();
}

QCoro::Task<std::optional<double>> showHueDialog(QObject* context, HueToColor hueToColor, HuePreview preview,
                                                 QString title, double initialHue)
{
    // Has no parent and is not deleted in this function; it is listed in disposeOnClose below, and
    // nothing after the await touches it.
    auto* state = new HueDialogModel(std::move(hueToColor), std::move(preview), initialHue);
    DialogDescription description;
    description.title = std::move(title);
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Widgets/HueDialogContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Widgets/HueDialogActions.qml"));
    description.model = state;
    description.options.desktopMaxWidth = 400;
    description.options.disposeOnClose = {state};
    auto shown = DialogHelper::showResponsiveDialog(context, std::move(description));
    const std::optional<QVariant> result = co_await shown;
    // Only "Übernehmen" closes with a number.
    const bool applied =
        result.has_value() && (result->typeId() == QMetaType::Double || result->typeId() == QMetaType::Int);
    if (!applied) {
        co_return std::nullopt;
    }
    co_return std::clamp(result->toDouble(), 0.0, 360.0);
}

}  // namespace sorvantik
