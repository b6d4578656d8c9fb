/*
 * Moves the given texts into members without setters, which is what lets the header declare the
 * properties CONSTANT.
 */
#include "app/core/utils/dialogs/dialog_message_model.h"

namespace sorvantik {

DialogMessageModel::DialogMessageModel(QString message, QString confirmLabel, QString cancelLabel, QObject* parent)
    : QObject(parent)
    , m_message(std::move(message))
    , m_confirmLabel(std::move(confirmLabel))
    , m_cancelLabel(std::move(cancelLabel))
{
}

}  // namespace sorvantik
