#pragma once

namespace sorvantik {

// Whether a daily write removed entries that were there before, so the view can say so.
enum class DayWriteReport { none, clearedExisting };

}  // namespace sorvantik
