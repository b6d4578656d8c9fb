#pragma once

#include "app/core/auth/sign_in/auth_controller.h"

#include <QString>

namespace sorvantik {

// The text of the sign-in controller's error; empty while it holds none.
QString authErrorText(const AuthState& state);

}  // namespace sorvantik
