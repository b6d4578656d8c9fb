#pragma once

#include "app/core/presentation/toast/toast_request.h"

#include <QString>

#include <optional>

namespace sorvantik {

// What the teardown, the local wipe and the start-up recovery need of the toasts.
class IToastSink
{
public:
    virtual ~IToastSink() = default;
    virtual void show(ToastKind kind, const QString& message, std::optional<ToastAction> action = std::nullopt) = 0;
    virtual void showUntilDismissed(ToastKind kind, const QString& message, std::optional<ToastAction> action,
                                    NoticeTopic topic, std::optional<QString> subject = std::nullopt) = 0;
    virtual void showError(const QString& message) = 0;
    virtual void withdraw(NoticeTopic topic, const std::optional<QString>& subject = std::nullopt) = 0;
    virtual void withdrawAll() = 0;
};

}  // namespace sorvantik
