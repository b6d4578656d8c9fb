#pragma once

#include "app/features/export/tests/xlsx_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ctime>

namespace sorvantik::test {

// One entry of an archive with its date (seconds since the epoch).
struct ArchiveEntry
{
    QString name;
    QByteArray bytes;
    std::time_t modified = 0;
};

// The entries of an archive in their order; a failure when the bytes are no consistent archive.
inline QList<ArchiveEntry> entriesOf(const QByteArray& bytes)
{
    QList<ArchiveEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        if (source != nullptr) {
            zip_source_free(source);
        }
        ADD_FAILURE() << "no archive: " << zip_error_strerror(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        entries.append({QString::fromUtf8(stat.name), zipEntry(archive, stat.name).value_or(QByteArray()), stat.mtime});
    }
    zip_close(archive);
    return entries;
}

inline QStringList namesOf(const QList<ArchiveEntry>& entries)
{
    QStringList names;
    for (const ArchiveEntry& entry : entries) {
        names.append(entry.name);
    }
    return names;
}

}  // namespace sorvantik::test
