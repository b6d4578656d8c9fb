#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

enum class ToastKind { success, error, info };

// The topics of toasts shown until dismissed.
enum class NoticeTopic { restore, interruptedSave, leftSave };

struct ToastAction
{
    QString label;
    std::function<void()> onPressed;
};

// One toast as raised: immutable once made; the serial tells requests apart.
struct ToastRequest
{
    ToastKind kind = ToastKind::info;
    QString message;
    int serial = 0;
    std::optional<ToastAction> action;
    bool sticky = false;
    std::optional<NoticeTopic> topic;
    std::optional<QString> subject;
};

// How long a one-shot toast stays, in milliseconds; none: until replaced or dismissed (a toast
// with an action while the platform asks for accessible navigation). Words are the pieces
// between white-space runs that hold a letter or digit of any script.
std::optional<int> toastHold(ToastKind kind, const QString& message, bool hasAction, bool accessibleNavigation);

}  // namespace sorvantik
