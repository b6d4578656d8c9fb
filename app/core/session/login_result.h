#pragma once

namespace sorvantik {

// What the sign-in services report to the login screen.
enum class LoginResult { successNeedsOnboarding, successExistingUser, cryptoPending };

}  // namespace sorvantik
