#include "app/core/legal/legal_callout_frames.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>

namespace sorvantik {

namespace {

// A box is a table as wide as the text (a list is a table of its own width), of one cell. Its
// rectangle runs from its first to its last line plus the cell's padding: the layout's frame
// rectangle of a table is offset by that padding and counts the margin above.
void collectTables(QTextFrame* frame, QAbstractTextDocumentLayout* layout, QVariantList& boxes)
{
    for (QTextFrame* child : frame->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (table != nullptr && table->format().width().type() == QTextLength::PercentageLength) {
            const QTextTableCell cell = table->cellAt(0, 0);
            const qreal padding = table->format().cellPadding();
            const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
            const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
            const QPointF topLeft(first.x() - padding, first.y() - padding);
            boxes.append(QRectF(
                topLeft, QPointF(topLeft.x() + layout->frameBoundingRect(child).width(), last.bottom() + padding)));
        }
        collectTables(child, layout, boxes);
    }
}

}  // namespace

LegalCalloutFrames::LegalCalloutFrames(QObject* parent)
    : QObject(parent)
{
}

void LegalCalloutFrames::setTextDocument(QQuickTextDocument* document)
{
    if (document == m_textDocument) {
        return;
    }
    m_textDocument = document;
    follow();
    scheduleMeasure();
}

void LegalCalloutFrames::follow()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    QTextDocument* document = m_textDocument ? m_textDocument->textDocument() : nullptr;
    if (document == nullptr) {
        return;
    }
    m_connections.append(connect(document, &QTextDocument::contentsChanged, this, [this] { scheduleMeasure(); }));
    // A new width lays the text out again; so does a new layout object.
    m_connections.append(connect(document, &QTextDocument::documentLayoutChanged, this, [this] {
        follow();
        scheduleMeasure();
    }));
    if (QAbstractTextDocumentLayout* layout = document->documentLayout()) {
        m_connections.append(
            connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { scheduleMeasure(); }));
    }
}

void LegalCalloutFrames::scheduleMeasure()
{
    // After the layout has settled, once for a burst of changes.
    if (m_measurePending) {
        return;
    }
    m_measurePending = true;
    QTimer::singleShot(0, this, [this] {
        m_measurePending = false;
        measure();
    });
}

void LegalCalloutFrames::measure()
{
    QVariantList boxes;
    QTextDocument* document = m_textDocument ? m_textDocument->textDocument() : nullptr;
    if (document != nullptr && document->documentLayout() != nullptr) {
        collectTables(document->rootFrame(), document->documentLayout(), boxes);
    }
    if (boxes == m_boxes) {
        return;
    }
    m_boxes = boxes;
    Q_EMIT boxesChanged();
}

}  // namespace sorvantik
