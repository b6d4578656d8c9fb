#include "server/core/private_file.h"

#include "packages/core/app_error.h"

#include <QFile>

namespace sorvantik::server {

void writePrivateFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Created with its final mode, so the content is never readable by others, not even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(content) != content.size() || !file.flush()) {
        throw StateError(QStringLiteral("Datei konnte nicht angelegt werden: ") + path);
    }
}

std::optional<QByteArray> readPrivateFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("Datei nicht lesbar: ") + path);
    }
    return file.readAll();
}

}  // namespace sorvantik::server
