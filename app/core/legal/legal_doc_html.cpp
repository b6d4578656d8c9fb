/*
 * Turns a parsed document into one HTML string for a Qt rich text area. legalDocHtml feeds the
 * sections in order to a Writer, which appends to a single output string, so call order is text
 * order. Each block goes to the overload for its kind; boxes lead back into the block loop, so
 * they may nest to any depth. Text is escaped before it joins the markup. The finished string is
 * taken once, after the optional closing line.
 */
#include "app/core/legal/legal_doc_html.h"

#include <QStringList>

namespace sorvantik {

namespace {

// Line height and weights of the legal view.
constexpr int kLineHeightPercent = 145;
constexpr int kEmphasisWeight = 600;
constexpr int kHeadingWeight = 700;
constexpr int kHeadingPixelSize = 16;
constexpr int kClosingPixelSize = 12;

class Writer
{
public:
    explicit Writer(const LegalDocColors& colors)
        : m_colors(colors)
    {
    }

    void section(const LegalSection& section)
    {
        // The numbers are filled in before the label is appended, so a label containing "%1" stays
        // as written.
        m_out += QStringLiteral("<p style=\"margin-top:24px; margin-bottom:8px; font-size:%1px; font-weight:%2\">")
                     .arg(kHeadingPixelSize)
                     .arg(kHeadingWeight)
                 + section.label.toHtmlEscaped() + QStringLiteral("</p>");
        blocks(section.bloecke);
    }

    void closing(const QString& line)
    {
        m_out += QStringLiteral("<p style=\"margin-top:24px; margin-bottom:0px; font-size:%1px; color:%2\">")
                     .arg(kClosingPixelSize)
                     .arg(m_colors.muted.name())
                 + line.toHtmlEscaped() + QStringLiteral("</p>");
    }

    // Moves the string out, so it has to be the last call on a writer.
    QString take() { return std::move(m_out); }

private:
    void blocks(const std::vector<LegalBlock>& blocks)
    {
        // Starts anew for each section and each box, so the first block of a box counts as first
        // too.
        bool first = true;
        for (const LegalBlock& block : blocks) {
            // The loop variable hides the method of the same name, hence this->.
            std::visit([&](const auto& kind) { this->block(kind, first); }, block.kind);
            first = false;
        }
    }

    void block(const LegalParagraph& paragraph, bool first)
    {
        // A subheading gets 16 even in first place; otherwise the first block gets 0 and later
        // ones 8.
        const int above = paragraph.zwischentitel ? 16 : first ? 0 : 8;
        QString style =
            QStringLiteral("margin-top:%1px; margin-bottom:0px; line-height:%2%").arg(above).arg(kLineHeightPercent);
        if (paragraph.zwischentitel) {
            style += QStringLiteral("; font-weight:%1").arg(kEmphasisWeight);
        }
        if (paragraph.gedaempft) {
            style += QStringLiteral("; color:") + m_colors.muted.name();
        }
        m_out += QStringLiteral("<p style=\"") + style + QStringLiteral("\">") + spans(paragraph.spans)
                 + QStringLiteral("</p>");
    }

    void block(const LegalList& list, bool)
    {
        // The two trailing spaces form the gap to the text; they last only because the marker cell
        // sets white-space:pre.
        const QString marker = list.strich ? QStringLiteral("–  ") : QStringLiteral("•  ");
        // A marker column beside the text column, so a long item wraps beside its marker.
        m_out += QStringLiteral("<table style=\"margin-top:8px\" cellspacing=\"0\" cellpadding=\"0\">");
        for (const QList<LegalSpan>& item : list.punkte) {
            m_out += QStringLiteral("<tr><td valign=\"top\" style=\"padding-bottom:4px; white-space:pre\">") + marker
                     + QStringLiteral("</td><td valign=\"top\" style=\"padding-bottom:4px\"><p style=\"margin:0px; "
                                      "line-height:%1%\">")
                           .arg(kLineHeightPercent)
                     + spans(item) + QStringLiteral("</p></td></tr>");
        }
        m_out += QStringLiteral("</table>");
    }

    // A full-width table without fill or border: rich text has no rounded corners, so the view
    // draws the box (fill, border, corners of 12) behind it (LegalCalloutFrames).
    void block(const LegalCallout& callout, bool)
    {
        m_out += QStringLiteral("<table width=\"100%\" style=\"margin-top:16px\" border=\"0\" cellspacing=\"0\" "
                                "cellpadding=\"16\"><tr><td>");
        blocks(callout.bloecke);
        m_out += QStringLiteral("</td></tr></table>");
    }

    static QString spans(const QList<LegalSpan>& spans)
    {
        QString out;
        for (const LegalSpan& span : spans) {
            const QString escaped = span.text.toHtmlEscaped();
            // Plain text gets no span and so keeps the weight of its paragraph, 600 in a
            // subheading.
            out += span.betont ? QStringLiteral("<span style=\"font-weight:%1\">").arg(kEmphasisWeight) + escaped
                                     + QStringLiteral("</span>")
                               : escaped;
        }
        return out;
    }

    // Held by reference: the colours must outlive the writer, which holds here as it is local to
    // legalDocHtml.
    const LegalDocColors& m_colors;
    QString m_out;
};

}  // namespace

QString legalDocHtml(const LegalDoc& doc, const LegalDocColors& colors, const QString& closingLine)
{
    Writer writer(colors);
    for (const LegalSection& section : doc.abschnitte) {
        writer.section(section);
    }
    if (!closingLine.isEmpty()) {
        writer.closing(closingLine);
    }
    return QStringLiteral("<html><body>") + writer.take() + QStringLiteral("</body></html>");
}

}  // namespace sorvantik
