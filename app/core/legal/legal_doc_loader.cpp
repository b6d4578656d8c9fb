/*
 * Reads a legal document's JSON asset and returns it only when the file opens, parses, holds an
 * object, fits the format and carries the requested key, checked in that order; each failure
 * throws.
 */
#include "app/core/legal/legal_doc_loader.h"

#include "packages/core/app_error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace sorvantik {

LegalDoc readLegalDoc(LegalDocId id, const QString& bundleRoot)
{
    const QString asset = legalAssetPath(id);
    QFile file(QDir(bundleRoot).filePath(asset));
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(asset + QStringLiteral(" lässt sich nicht lesen."));
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw FormatException(asset + QStringLiteral(" ist kein gültiges JSON (Zeichen ")
                              + QString::number(parseError.offset) + QStringLiteral(": ") + parseError.errorString()
                              + u')');
    }
    if (!json.isObject()) {
        throw FormatException(asset + QStringLiteral(" enthält kein JSON-Objekt."));
    }
    LegalDoc doc = LegalDoc::fromJson(json.object());
    // A well-formed document can still be the wrong one, so its own key is compared with the id.
    if (doc.dokument != documentKey(id)) {
        throw StateError(asset + QStringLiteral(" trägt \"") + doc.dokument + QStringLiteral("\", erwartet \"")
                         + documentKey(id) + u'"');
    }
    return doc;
}

QCoro::Task<LegalDoc> loadLegalDoc(LegalDocId id)
{
    // Nothing is awaited, so the file is read during the call; an exception is kept in the task.
    co_return readLegalDoc(id, QStringLiteral(":/"));
}

}  // namespace sorvantik
