#pragma once

#include "app/core/legal/legal_doc.h"

#include <QColor>
#include <QString>

namespace sorvantik {

// The theme colours a document is drawn in.
struct LegalDocColors
{
    QColor muted;  // muted paragraphs and the closing line
};

// The sections of a document (without title and date) as one rich text for a selectable text
// area: headings, paragraphs, lists and boxes with the spacing of the legal view (a box is a
// full-width table; its look is drawn behind it). `closingLine`,
// when not empty, follows 24 pixels below in the small body style and the muted colour.
QString legalDocHtml(const LegalDoc& doc, const LegalDocColors& colors, const QString& closingLine = {});

}  // namespace sorvantik
