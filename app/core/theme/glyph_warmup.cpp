#include "app/core/theme/glyph_warmup.h"

#include "app/core/theme/text_styles.h"

#include <QFont>

#include <algorithm>
#include <vector>

namespace sorvantik {

QVariantList glyphWarmupFonts()
{
    QVariantList fonts;
    std::vector<int> weights;
    for (const TextStyle& style : appTextStyles) {
        if (std::find(weights.begin(), weights.end(), style.weight) != weights.end()) {
            continue;
        }
        weights.push_back(style.weight);
        QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
        font.setPixelSize(16);
        font.setWeight(QFont::Weight(style.weight));
        fonts.append(font);
    }
    return fonts;
}

QString glyphWarmupLetters()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ abcdefghijklmnopqrstuvwxyzäöüß 0123456789 "
                          ".,:;!?-–…·•°()[]/+%&*#@_=<>'\"„“Ø");
}

}  // namespace sorvantik
