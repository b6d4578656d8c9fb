/*
 * Turns the text of an SVG path into a QPainterPath in one pass from left to right. A cursor over
 * the string hands out command letters and numbers, and the parsing loop fetches as many numbers
 * as the letter needs, then repeats the command while another number follows. The current point,
 * the subpath start and the last control points carry over between segments, for relative
 * coordinates and smooth curves. An unreadable number or unknown command ends the parse with an
 * exception, so no partial path is returned.
 */
#include "app/core/theme/svg_path_parser.h"

#include "packages/core/app_error.h"

#include <optional>

namespace sorvantik {

namespace {

// Holds a reference to the text, not a copy, so the string must outlive the reader.
class PathReader
{
public:
    explicit PathReader(const QString& data)
        : m_data(data)
    {
    }

    void skipSeparators()
    {
        while (m_pos < m_data.size() && (m_data[m_pos].isSpace() || m_data[m_pos] == u',')) {
            ++m_pos;
        }
    }

    bool atEnd()
    {
        skipSeparators();
        return m_pos >= m_data.size();
    }

    // Consumes separators but not the number. A lone sign or dot also answers true, and number()
    // then throws on it.
    bool atNumber()
    {
        skipSeparators();
        if (m_pos >= m_data.size()) {
            return false;
        }
        const QChar c = m_data[m_pos];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    // Does not check for the end of the text, so atEnd() must have returned false just before.
    QChar command()
    {
        skipSeparators();
        return m_data[m_pos++];
    }

    // A second dot, or a sign not directly after the exponent letter, ends the number: "1.5.5-2"
    // reads as 1.5, 0.5 and -2.
    double number()
    {
        skipSeparators();
        const qsizetype start = m_pos;
        if (m_pos < m_data.size() && (m_data[m_pos] == u'-' || m_data[m_pos] == u'+')) {
            ++m_pos;
        }
        bool dot = false;
        bool exponent = false;
        while (m_pos < m_data.size()) {
            const QChar c = m_data[m_pos];
            if (c.isDigit()) {
                ++m_pos;
            } else if (c == u'.' && !dot && !exponent) {
                dot = true;
                ++m_pos;
            } else if ((c == u'e' || c == u'E') && !exponent) {
                exponent = true;
                ++m_pos;
                if (m_pos < m_data.size() && (m_data[m_pos] == u'-' || m_data[m_pos] == u'+')) {
                    ++m_pos;
                }
            } else {
                break;
            }
        }
        bool ok = false;
        const double value = m_data.mid(start, m_pos - start).toDouble(&ok);
        if (!ok) {
            throw FormatException(QStringLiteral("Ungültige Zahl in Pfaddaten an Stelle %1").arg(start));
        }
        return value;
    }

private:
    const QString& m_data;
    qsizetype m_pos = 0;
};

}  // namespace

QPainterPath parseSvgPath(const QString& data)
{
    QPainterPath path;
    PathReader reader(data);
    QPointF current;
    QPointF start;
    std::optional<QPointF> lastCubicControl;
    std::optional<QPointF> lastQuadControl;
    while (!reader.atEnd()) {
        const QChar command = reader.command();
        const bool relative = command.isLower();
        const QChar upper = command.toUpper();
        // Two statements fix the order, x before y. `current` moves only after a segment's last
        // point, so relative control points and end point share one origin.
        const auto point = [&] {
            const double x = reader.number();
            const double y = reader.number();
            return relative ? current + QPointF(x, y) : QPointF(x, y);
        };
        if (upper == u'Z') {
            path.closeSubpath();
            current = start;
            lastCubicControl.reset();
            lastQuadControl.reset();
            continue;
        }
        // The body runs before the first check for a number, so a drawing command without numbers
        // throws.
        bool first = true;
        do {
            std::optional<QPointF> cubicControl;
            std::optional<QPointF> quadControl;
            if (upper == u'M') {
                current = point();
                if (first) {
                    path.moveTo(current);
                    start = current;
                } else {
                    // Further pairs after M are lines: "M0 0 10 0" moves to 0,0 and draws to 10,0.
                    path.lineTo(current);
                }
            } else if (upper == u'L') {
                current = point();
                path.lineTo(current);
            } else if (upper == u'H') {
                const double x = reader.number();
                current.setX(relative ? current.x() + x : x);
                path.lineTo(current);
            } else if (upper == u'V') {
                const double y = reader.number();
                current.setY(relative ? current.y() + y : y);
                path.lineTo(current);
            } else if (upper == u'C' || upper == u'S') {
                // S mirrors the previous control point at the current point: 8,6 mirrored at 10,10
                // gives 12,14.
                const QPointF c1 =
                    upper == u'C' ? point() : (lastCubicControl ? 2 * current - *lastCubicControl : current);
                const QPointF c2 = point();
                const QPointF end = point();
                path.cubicTo(c1, c2, end);
                cubicControl = c2;
                current = end;
            } else if (upper == u'Q' || upper == u'T') {
                const QPointF c =
                    upper == u'Q' ? point() : (lastQuadControl ? 2 * current - *lastQuadControl : current);
                const QPointF end = point();
                path.quadTo(c, end);
                quadControl = c;
                current = end;
            } else {
                throw FormatException(QStringLiteral("Unbekannter Pfadbefehl „%1“").arg(command));
            }
            // Stored after each segment, so a line or a curve of the other kind clears the point
            // to mirror.
            lastCubicControl = cubicControl;
            lastQuadControl = quadControl;
            first = false;
        } while (reader.atNumber());
    }
    return path;
}

}  // namespace sorvantik
