#pragma once

#include <QString>

namespace sorvantik {

// The legal documents, in their order.
enum class LegalDocId { terms, privacy, impressum };

// The file name of a document's asset, without its ending.
inline QString assetName(LegalDocId id)
{
    switch (id) {
    case LegalDocId::terms:
        return QStringLiteral("agb");
    case LegalDocId::privacy:
        return QStringLiteral("datenschutz");
    case LegalDocId::impressum:
        return QStringLiteral("impressum");
    }
    return {};
}

// The key a document's file carries in "dokument".
inline QString documentKey(LegalDocId id)
{
    switch (id) {
    case LegalDocId::terms:
        return QStringLiteral("terms");
    case LegalDocId::privacy:
        return QStringLiteral("privacy");
    case LegalDocId::impressum:
        return QStringLiteral("impressum");
    }
    return {};
}

// "assets/legal/agb.json": where the document's asset lies, relative to the asset bundle.
inline QString legalAssetPath(LegalDocId id)
{
    return QStringLiteral("assets/legal/") + assetName(id) + QStringLiteral(".json");
}

}  // namespace sorvantik
