#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvantik::server {

// Files only the server's user may read (mode 0600): the token secret, the local password.
// Writing refuses to replace an existing file; both throw StateError with the path.
void writePrivateFile(const QString& path, const QByteArray& content);
std::optional<QByteArray> readPrivateFile(const QString& path);

}  // namespace sorvantik::server
