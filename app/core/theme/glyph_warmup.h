#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace sorvantik {

// What the window draws once after its first frame, so the render thread has the glyphs of the
// app's texts before a screen needs them: the letters of its German texts in one font per weight
// of the type scale, as QFont values (a glyph cache serves one face at every size), and the icons.
QVariantList glyphWarmupFonts();
QString glyphWarmupLetters();
// The names of the type scale's styles, under which the theme's texts hold their fonts.
QStringList glyphWarmupStyles();
// The Material Icons glyphs the screens after a sign-in show, as one text in that family.
QString glyphWarmupIcons();
// The pixel sizes of the icons on the screens after a sign-in, each a font engine of its own.
QVariantList glyphWarmupIconSizes();

}  // namespace sorvantik
