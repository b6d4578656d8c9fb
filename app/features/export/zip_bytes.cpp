/*
 * Builds a ZIP archive with libzip in a growing memory buffer and copies the finished bytes out.
 * Entries are only registered at first; closing the archive compresses them and writes the buffer,
 * so contentOf may run only after a successful close. The buffer is reference counted and outlives
 * the archive. Every failure goes through fail, whose exception lets the owning pointers clean up.
 */
#include "app/features/export/zip_bytes.h"

#include "packages/core/app_error.h"

#include <zip.h>

#include <memory>

namespace sorvantik {

namespace {

// Part of the output: another level can change the bytes for the same entries.
constexpr zip_uint32_t kDeflateLevel = 6;

// Drops one reference; the buffer itself goes when the last one is dropped.
struct SourceFree
{
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
// Ends an unfinished archive without writing it, for the paths that throw before or at the close.
struct ArchiveDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Never returns, so callers go on without a further check. The detail is copied into the exception
// before unwinding destroys the archive that may own the text.
[[noreturn]] void fail(const char* step, const char* detail)
{
    throw StateError(QStringLiteral("ZIP-Archiv: ") + QString::fromLatin1(step) + QStringLiteral(" – ")
                     + QString::fromUtf8(detail));
}

QByteArray contentOf(zip_source_t* buffer)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A size counts only when its bit in valid is set.
    if (zip_source_stat(buffer, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        fail("Größe", zip_error_strerror(zip_source_error(buffer)));
    }
    if (zip_source_open(buffer) < 0) {
        fail("Lesen", zip_error_strerror(zip_source_error(buffer)));
    }
    // Can stay uninitialized because a read that does not fill it completely throws below.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    if (read < 0 || zip_uint64_t(read) != stat.size) {
        fail("Lesen", "unvollständig");
    }
    return bytes;
}

}  // namespace

QByteArray zipBytes(const QList<ZipEntry>& entries, std::time_t modified)
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        fail("Puffer", zip_error_strerror(&error));
    }
    // Declared after the buffer, so on a throw the archive is discarded before our buffer
    // reference is dropped.
    std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        fail("Öffnen", zip_error_strerror(&error));
    }
    // The archive takes a reference of its own; ours reads the bytes after the close.
    zip_source_keep(buffer.get());
    for (const ZipEntry& entry : entries) {
        // The entries' bytes live until the close below, which reads them.
        zip_source_t* source =
            zip_source_buffer(archive.get(), entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        if (source == nullptr) {
            fail("Eintrag", zip_strerror(archive.get()));
        }
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        // A name already in the archive ends here, as no overwrite flag is given. The source
        // belongs to the archive only after a successful add, so here it must be freed by hand.
        if (index < 0) {
            zip_source_free(source);
            fail("Eintrag", zip_strerror(archive.get()));
        }
        const auto at = zip_uint64_t(index);
        if (zip_set_file_compression(archive.get(), at, ZIP_CM_DEFLATE, kDeflateLevel) < 0
            || zip_file_set_mtime(archive.get(), at, modified, 0) < 0) {
            fail("Eintrag", zip_strerror(archive.get()));
        }
    }
    // A failed close leaves the archive open, and its owner then discards it; a successful one has
    // already freed it.
    if (zip_close(archive.get()) < 0) {
        fail("Schreiben", zip_strerror(archive.get()));
    }
    // Closed: nothing left to discard.
    archive.release();
    return contentOf(buffer.get());
}

}  // namespace sorvantik
