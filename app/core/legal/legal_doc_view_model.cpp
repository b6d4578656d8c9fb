/*
 * Keeps the HTML of a document in step with its three inputs: each setter ignores an equal value,
 * stores a new one and renders the whole text again.
 */
#include "app/core/legal/legal_doc_view_model.h"

namespace sorvantik {

LegalDocViewModel::LegalDocViewModel(QObject* parent)
    : QObject(parent)
{
}

void LegalDocViewModel::setDocument(const QVariant& document)
{
    if (m_document == document) {
        return;
    }
    m_document = document;
    render();
}

void LegalDocViewModel::setClosingLine(const QString& line)
{
    if (m_closingLine == line) {
        return;
    }
    m_closingLine = line;
    render();
}

void LegalDocViewModel::setMutedColor(const QColor& color)
{
    if (m_colors.muted == color) {
        return;
    }
    m_colors.muted = color;
    render();
}

void LegalDocViewModel::render()
{
    // A variant without a LegalDoc, such as an empty one, gives empty HTML.
    m_html = m_document.canConvert<LegalDoc>() ? legalDocHtml(m_document.value<LegalDoc>(), m_colors, m_closingLine)
                                               : QString();
    Q_EMIT htmlChanged();
}

}  // namespace sorvantik
