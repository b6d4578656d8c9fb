/*
 * Works out a card's look as a function of its input alone: the tones and the flat and narrow
 * flags first, then the number of subtitle lines, then the badge text. The order matters, because
 * the line count reads look.flat and the badge choice reads look.flat, look.narrow and
 * look.badgeSize. Room is judged by measuring text with QFontMetricsF at the scaled pixel sizes,
 * so results depend on the font in use.
 */
#include "app/shared/widgets/inputs/class_accent_card_look.h"

#include "app/core/theme/text_styles.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

constexpr double flatBelow = 75;
constexpr double stripeWidth = 6;
constexpr double titleBadgeGap = 6;
constexpr double badgePaddingSum = 12;

QFont titleFont(double titleSize, double textScale)
{
    QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
    // QFont accepts only pixel sizes above 0, so a tiny size or scale ends at 1.
    font.setPixelSize(std::max(1, int(std::lround(titleSize * textScale))));
    font.setWeight(QFont::Bold);
    return font;
}

constexpr int maxSubtitleLines = 4;
// Above the second line, and the gap and the padding of a badge below the texts.
constexpr double subtitleTopPadding = 2;
constexpr double badgeGapAndPadding = 6 + 4;

// Needs look.flat to be set already. With height 100, padding 16, a title line of 20 and a
// subtitle line of 15, the room is 100 - 16 - 2 - 20 = 62, which gives 4 lines; a badge line of 12
// takes 22 more and leaves 40, so 2 lines.
int subtitleLinesFor(const ClassAccentCardInput& input, const ClassAccentCardLook& look)
{
    if (look.flat || !input.height || input.subtitle.isEmpty()) {
        return 1;
    }
    QFont subtitle(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
    subtitle.setPixelSize(std::max(1, int(std::lround(input.subtitleSize * input.textScale))));
    double room = *input.height - input.verticalPadding - subtitleTopPadding
                  - QFontMetricsF(titleFont(input.titleSize, input.textScale)).height();
    if (input.badge) {
        // The badge size repeats the formula of look.badgeSize; change both together, or the room
        // reserved no longer matches the badge.
        room -= badgeGapAndPadding
                + QFontMetricsF(classAccentBadgeFont(std::max(9.0, input.subtitleSize - 2), input.textScale)).height();
    }
    const double line = QFontMetricsF(subtitle).height();
    // Room can be negative in a tight card; the lower bound still grants one line.
    return std::clamp(int(std::floor(room / line)), 1, maxSubtitleLines);
}

}  // namespace

QFont classAccentBadgeFont(double badgeSize, double textScale)
{
    QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
    font.setPixelSize(std::max(1, int(std::lround(badgeSize * textScale))));
    font.setWeight(QFont::Bold);
    return font;
}

bool passtIn(const QString& text, std::optional<double> width, const QFont& badgeFont)
{
    if (!width) {
        return true;
    }
    return QFontMetricsF(badgeFont).horizontalAdvance(text) + badgePaddingSum <= *width;
}

ClassAccentCardLook classAccentCardLook(const ClassAccentCardInput& input)
{
    ClassAccentCardLook look;
    // A background wins over the other flags, so a struck-through card with a background stays
    // muted.
    if (input.hasBackground) {
        look.titleTone = CardTextTone::muted;
        look.subtitleTone = CardTextTone::muted;
    } else if (!input.showStripe || input.struckThrough) {
        look.titleTone = CardTextTone::outline;
        look.subtitleTone = CardTextTone::outline;
    } else {
        look.titleTone = CardTextTone::normal;
        look.subtitleTone = CardTextTone::muted;
    }
    // The limit is strict: a height of exactly 75 is not flat, and neither is an unbounded one.
    look.flat = input.height.has_value() && *input.height < flatBelow;
    look.badgeSize = std::max(9.0, input.subtitleSize - 2);
    // Narrow implies that a short badge exists; the choice of badge text below dereferences it on
    // that ground.
    look.narrow = input.shortBadge.has_value() && input.width.has_value() && *input.width < input.badgeBreakpoint;
    look.showSubtitle = !input.subtitle.isEmpty();
    look.hairline = input.dark && !input.hasBackground && !look.flat;
    look.shadow = !input.dark && !input.hasBackground;
    look.subtitleLines = subtitleLinesFor(input, look);
    if (!input.badge) {
        return look;
    }
    look.badgeOnTitleLine = look.flat;
    if (!look.flat) {
        look.badgeText = look.narrow ? *input.shortBadge : *input.badge;
        return look;
    }
    // On the title's line title and badge share what the text column leaves after the gap: the
    // badge gets what the title does not need, and at least half.
    std::optional<double> badgeRoom;
    if (input.width) {
        const double content =
            std::max(0.0, *input.width - input.horizontalPadding - (input.showStripe ? stripeWidth : 0));
        const double line = std::max(0.0, content - titleBadgeGap);
        const double title = QFontMetricsF(titleFont(input.titleSize, input.textScale)).horizontalAdvance(input.title);
        // Width 200, padding 24 and a stripe leave 170, less the gap 164. A title of 60 leaves the
        // badge 104; a title of 120 would leave 44, so the badge gets half, 82.
        badgeRoom = std::max(line / 2, line - title);
    }
    const bool longFits = passtIn(*input.badge, badgeRoom, classAccentBadgeFont(look.badgeSize, input.textScale));
    // Without a short badge the long one is kept even when it does not fit.
    look.badgeText = input.shortBadge && (look.narrow || !longFits) ? *input.shortBadge : *input.badge;
    return look;
}

}  // namespace sorvantik
