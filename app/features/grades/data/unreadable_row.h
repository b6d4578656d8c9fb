#pragma once

#include <QString>

#include <exception>

namespace sorvantik {

// Decides what a write does with a stored row that failed to decode. A damaged cipher text can
// never be read again, so the write overwrites it (it heals). A row under another key or in a
// newer format may become readable (the key arrives, the app is updated): the write is refused
// with a StateError saying why. Any other error is thrown again.
// `what` names the row for the message ("Die gespeicherte Note", …).
void allowOverwriteOfUnreadable(std::exception_ptr error, const QString& what);

}  // namespace sorvantik
