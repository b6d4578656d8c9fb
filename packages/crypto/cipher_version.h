#pragma once

namespace sorvantik {

// The one field cipher text version this release writes and reads (the first header byte).
inline constexpr int kCipherVersion = 1;

}  // namespace sorvantik
