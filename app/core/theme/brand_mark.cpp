/*
 * Draws the brand mark as two painted Qt Quick items from vector paths held in the app's
 * resources. The paths are parsed on first use and shared by all items. Each item derives its
 * implicit width from its height, and its paint function scales the artwork from its own
 * coordinates to that height.
 */
#include "app/core/theme/brand_mark.h"

#include "app/core/theme/svg_path_parser.h"
#include "packages/core/app_error.h"

#include <QFile>
#include <QPainter>

namespace sorvantik {

namespace {

// Each line of the asset is one SVG path string.
QPainterPath loadShape(const QString& name)
{
    QFile file(QStringLiteral(":/sorvantik/brand/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError(QStringLiteral("Das Markenzeichen „%1“ fehlt in der App.").arg(name));
    }
    QPainterPath path;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            // All lines are joined into one path; blank ones, such as the one after a final
            // newline, are skipped.
            path.addPath(parseSvgPath(QString::fromLatin1(line)));
        }
    }
    return path;
}

// The item is also the connection's context, so the connection ends with it. The callers set the
// implicit height before connecting, and that change is not seen by the handler; the direct call
// at the end covers it. A height of 56 gives the glyph a width of about 44.6.
void keepWidthToHeight(QQuickPaintedItem* item, double aspect)
{
    QObject::connect(item, &QQuickItem::heightChanged, item,
                     [item, aspect] { item->setImplicitWidth(item->height() * aspect); });
    item->setImplicitWidth(item->height() * aspect);
}

}  // namespace

const BrandShapes& BrandShapes::instance()
{
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const BrandShapes shapes{loadShape(QStringLiteral("glyph.svgpath")),
                                    loadShape(QStringLiteral("wordmark_signet.svgpath")),
                                    loadShape(QStringLiteral("wordmark_letters.svgpath"))};
    return shapes;
}

BrandGlyphItem::BrandGlyphItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(56);
    keepWidthToHeight(this, aspect);
}

void BrandGlyphItem::paint(QPainter* painter)
{
    const double scale = height() / 479.9;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(scale, scale);
    // Given after the scale, the shift counts in artwork units: the point (197.11, 148.14) lands
    // on the item's top left corner at every size.
    painter->translate(-197.11, -148.14);
    painter->fillPath(BrandShapes::instance().glyph, toQColor(BrandShapes::brandBlue));
}

BrandWordmarkItem::BrandWordmarkItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(22);
    keepWidthToHeight(this, aspect);
}

void BrandWordmarkItem::setColor(const QColor& color)
{
    // An equal colour neither signals nor schedules a repaint.
    if (color == m_color) {
        return;
    }
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void BrandWordmarkItem::paint(QPainter* painter)
{
    const double scale = height() / 197.52;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(scale, scale);
    painter->translate(-83.95, -88.12);
    const BrandShapes& shapes = BrandShapes::instance();
    painter->fillPath(shapes.wordmarkSignet, toQColor(BrandShapes::brandBlue));
    painter->fillPath(shapes.wordmarkLetters, m_color);
}

}  // namespace sorvantik
