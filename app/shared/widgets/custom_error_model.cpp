/*
 * Turns an error into the description shown on an error panel, and logs it when it is a
 * ShownError. setError() does this work only if sameAs() finds the error new, so a binding that
 * hands over the same error again causes no second log entry.
 */
#include "app/shared/widgets/custom_error_model.h"

#include "app/core/result/error_text.h"
#include "app/core/theme/material_icon.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

CustomErrorModel::CustomErrorModel(QObject* parent)
    : QObject(parent)
{
}

QString CustomErrorModel::icon() const
{
    return iconText(materialIcon<"error_outline">());
}

QString CustomErrorModel::retryIcon() const
{
    return iconText(materialIcon<"refresh">());
}

bool CustomErrorModel::sameAs(const QVariant& error) const
{
    // The counter is 0 until the first setError(), so that call is always processed, even with an
    // invalid QVariant.
    if (m_described == 0 || error.metaType() != m_error.metaType()) {
        return false;
    }
    if (error.canConvert<ShownError>() && error.metaType() == QMetaType::fromType<ShownError>()) {
        // Compares the exception pointers only; a different stack trace does not make it a new
        // error.
        return error.value<ShownError>().error == m_error.value<ShownError>().error;
    }
    return error == m_error;
}

void CustomErrorModel::setError(const QVariant& error)
{
    if (sameAs(error)) {
        return;
    }
    m_error = error;
    ++m_described;
    if (error.metaType() == QMetaType::fromType<ShownError>()) {
        const ShownError shown = error.value<ShownError>();
        AppLogger::error(QStringLiteral("Fehlerfläche gezeigt"), LogArea::ui, shown.error, shown.stackTrace);
        m_description = describeError(shown.error);
    } else {
        m_description = error.toString();
    }
    Q_EMIT errorChanged();
}

}  // namespace sorvantik
