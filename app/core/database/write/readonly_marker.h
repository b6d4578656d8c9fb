#pragma once

#include <QString>

#include <exception>

namespace sorvantik {

// The message with which the read-only triggers refuse a write.
inline constexpr char kReadonlyMarker[] = "sorvantik_readonly";

// True for a ReadonlyModeException and for any error whose text contains the marker.
bool isReadonlyDbException(const std::exception& error);
bool isReadonlyDbException(const std::exception_ptr& error);

}  // namespace sorvantik
