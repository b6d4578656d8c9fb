#include "app/core/theme/glyph_warmup.h"

#include "app/core/theme/text_styles.h"

#include <algorithm>
#include <vector>

namespace sorvantik {

QList<QFont> glyphWarmupFonts()
{
    std::vector<int> weights;
    for (const TextStyle& style : appTextStyles) {
        if (std::find(weights.begin(), weights.end(), style.weight) == weights.end()) {
            weights.push_back(style.weight);
        }
    }
    QList<QFont> fonts;
    for (const int weight : weights) {
        QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
        font.setPixelSize(16);
        font.setWeight(QFont::Weight(weight));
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
