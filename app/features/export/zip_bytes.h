#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <ctime>

namespace sorvantik {

struct ZipEntry
{
    QString name;
    QByteArray bytes;
};

// A standard ZIP archive of the entries in their order, built in memory: names stored as UTF-8,
// every entry deflated at one fixed level and dated `modified`, so the same entries give the same
// bytes. Throws StateError for an entry the archive refuses (a name given twice among them).
QByteArray zipBytes(const QList<ZipEntry>& entries, std::time_t modified);

}  // namespace sorvantik
