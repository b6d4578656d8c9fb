/*
 * Produces the checklist as PDF bytes in memory, in two passes: texts are measured and passed
 * through layoutChecklist, then the pages are painted from the resulting placements. Both passes
 * wrap text with the same class, fonts, device and padding, so what is drawn fits the height
 * reserved for it. The title block is measured before the layout because its height decides where
 * the table starts.
 */
#include "app/features/export/checklist_pdf.h"

#include "app/features/export/checklist_layout.h"
#include "packages/core/app_error.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>

namespace sorvantik {

namespace {

constexpr double kTitleSize = 24;
constexpr double kDateSize = 12;
constexpr double kTableSize = 10;
const QColor kDateColor(0x75, 0x75, 0x75);

// The family of a font file, loaded into the application once.
QString familyOf(const QString& path)
{
    // The map outlives the call, so later documents reuse the family instead of registering the
    // file again. It has no lock and relies on the main-thread rule.
    static QHash<QString, QString> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.constEnd()) {
        return *found;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    // A negative id means the file was not loaded. That case and a file without families both end
    // in an empty list and the same error, and neither is cached, so a later call tries again.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        throw StateError(QStringLiteral("Schrift nicht ladbar: ") + path);
    }
    loaded.insert(path, families.first());
    return families.first();
}

QFont fontOf(const QString& family, double size, bool bold)
{
    QFont font(family);
    font.setPointSizeF(size);
    // Two font files can register under the same family name; the bold flag is then what selects
    // the face.
    font.setBold(bold);
    font.setKerning(true);
    return font;
}

// Text broken at word boundaries, inside over-long words where it must.
class WrappedText
{
public:
    // The layout is tied to the device, so line heights come in the metrics of the PDF writer and
    // not of a screen.
    WrappedText(const QString& text, const QFont& font, QPaintDevice* device, double width)
        : m_layout(text, font, device)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        double y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            // The width has to be set before the height is read, since it decides how much text
            // the line takes. Three lines of 12 points add up to a height of 36.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_height = y;
    }

    double height() const { return m_height; }
    void draw(QPainter& painter, QPointF at) { m_layout.draw(&painter, at); }

private:
    QTextLayout m_layout;
    double m_height = 0;
};

}  // namespace

QByteArray paintChecklistPdf(const ChecklistDocument& document, const ChecklistFonts& fonts)
{
    const QString regular = familyOf(fonts.regular);
    const QString bold = familyOf(fonts.bold);
    const QFont titleFont = fontOf(bold, kTitleSize, true);
    const QFont dateFont = fontOf(regular, kDateSize, false);
    const QFont headerFont = fontOf(bold, kTableSize, true);
    const QFont bodyFont = fontOf(regular, kTableSize, false);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ChecklistGeometry geometry;
    {
        // The writer lives in its own block so that it is destroyed before the buffer is read; the
        // buffer, declared outside, outlives it.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Sorvantik"));
        writer.setTitle(QStringLiteral("Klassenliste: ") + document.className);
        // At 72 dots per inch one device unit equals one point, so the geometry's values go to the
        // painter unscaled.
        writer.setResolution(72);
        // The page itself has no margins because geometry.margin is already part of each position;
        // a second margin would shift everything.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        // Replaces the default size so that layout and writer use the same figures for A4.
        geometry.page = QPageSize(QPageSize::A4).size(QPageSize::Point);

        const QString title = QStringLiteral("Klassenliste: ") + document.className;
        const QString date = QStringLiteral("Stand: ") + document.date;
        WrappedText dateText(date, dateFont, &writer, geometry.contentWidth());
        const double dateWidth = QFontMetricsF(dateFont, &writer).horizontalAdvance(date);
        // The title gets what the date and a gap of 16 leave over, but never less than half. With
        // 531 points of content and a date 100 wide it gets 415.
        const double titleWidth = std::max(geometry.contentWidth() / 2, geometry.contentWidth() - dateWidth - 16);
        WrappedText titleText(title, titleFont, &writer, titleWidth);
        // Must be set before layoutChecklist runs, as tableTop() is computed from it.
        geometry.titleHeight = std::max(titleText.height(), dateText.height());

        QStringList header{QStringLiteral("Nr."), QStringLiteral("Name")};
        header.append(document.columns);
        QList<QStringList> rows;
        for (qsizetype i = 0; i < document.names.size(); ++i) {
            QStringList row{QString::number(i + 1), document.names[i]};
            // One blank cell per extra column keeps each row as long as the header; these become
            // the boxes to tick.
            row.append(QStringList(document.columns.size(), QString()));
            rows.append(row);
        }
        const auto measure = [&](const QString& text, double width, bool isHeader) {
            return WrappedText(text, isHeader ? headerFont : bodyFont, &writer, width).height();
        };
        const ChecklistLayout layout = layoutChecklist(header, rows, geometry, measure);

        QPainter painter;
        if (!painter.begin(&writer)) {
            throw StateError(QStringLiteral("Das PDF konnte nicht begonnen werden."));
        }
        for (qsizetype p = 0; p < layout.pages.size(); ++p) {
            if (p > 0) {
                // The writer already starts on a page, so a new one is needed only from the second
                // on.
                writer.newPage();
            }
            painter.setPen(Qt::black);
            titleText.draw(painter, QPointF(geometry.margin, geometry.margin));
            painter.setPen(kDateColor);
            // Aligned right by its measured width and centred on the title's height: beside a
            // title of 28, a date of 14 starts 7 lower. The offset cannot be negative, as
            // titleHeight is the larger of the two.
            dateText.draw(painter, QPointF(geometry.page.width() - geometry.margin - dateWidth,
                                           geometry.margin + (geometry.titleHeight - dateText.height()) / 2));
            // The clip keeps wrapped text inside the table; it reaches a point past the edges so the
            // outer cell borders, centred on them, are drawn whole.
            painter.setClipRect(QRectF(geometry.margin, geometry.tableTop(), geometry.contentWidth(),
                                       geometry.tableBottom() - geometry.tableTop())
                                    .adjusted(-1, -1, 1, 1));
            for (const ChecklistRowPlacement& placement : layout.pages[p]) {
                const QStringList& cells = placement.row < 0 ? header : rows[placement.row];
                const QFont& font = placement.row < 0 ? headerFont : bodyFont;
                double x = geometry.margin;
                // Runs over the widths, not the cells, so the box is drawn even where a cell has
                // no text.
                for (qsizetype c = 0; c < layout.columnWidths.size(); ++c) {
                    const double width = layout.columnWidths[c];
                    const QRectF cell(x, placement.top, width, placement.height);
                    painter.setPen(QPen(Qt::black, 0.5));
                    painter.drawRect(cell);
                    if (c < cells.size() && !cells[c].isEmpty()) {
                        const double inner = std::max(1.0, width - 2 * geometry.cellPadding);
                        WrappedText text(cells[c], font, &writer, inner);
                        painter.setPen(Qt::black);
                        // Centres short text in a row that a wrapped neighbour made taller: text
                        // of 12 in a row of 32 starts 10 below the top.
                        text.draw(painter, QPointF(x + geometry.cellPadding,
                                                   placement.top + (placement.height - text.height()) / 2));
                    }
                    x += width;
                }
            }
            // The next page's title lies above the clip rectangle and would be cut off if the clip
            // stayed on.
            painter.setClipping(false);
        }
        // Ended explicitly while the writer still exists, so that a failure to finish can be
        // reported.
        if (!painter.end()) {
            throw StateError(QStringLiteral("Das PDF konnte nicht abgeschlossen werden."));
        }
    }
    if (buffer.data().isEmpty()) {
        throw StateError(QStringLiteral("Das PDF ist leer."));
    }
    return buffer.data();
}

}  // namespace sorvantik
