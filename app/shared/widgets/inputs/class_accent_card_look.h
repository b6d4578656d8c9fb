#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace sorvantik {

// The colour roles the card's texts take from the theme.
enum class CardTextTone { normal, muted, outline };

// What a class card decides from its texts, flags and the space it is offered.
struct ClassAccentCardInput
{
    QString title;
    QString subtitle;
    std::optional<QString> badge;
    std::optional<QString> shortBadge;
    double badgeBreakpoint = 0;
    bool struckThrough = false;
    bool showStripe = false;
    bool hasBackground = false;
    double titleSize = 16;
    double subtitleSize = 12;
    // The space offered to the whole card; none is unbounded.
    std::optional<double> width;
    std::optional<double> height;
    // The padding around the texts, left and right together; above and below together.
    double horizontalPadding = 0;
    double verticalPadding = 0;
    // The current text scaling.
    double textScale = 1;
    bool dark = false;
};

struct ClassAccentCardLook
{
    bool flat = false;
    bool narrow = false;
    CardTextTone titleTone = CardTextTone::normal;
    CardTextTone subtitleTone = CardTextTone::muted;
    // Before text scaling.
    double badgeSize = 10;
    // The badge text shown (short or long); none without a badge.
    std::optional<QString> badgeText;
    // In the flat layout the badge follows the title on its line, else it stands below.
    bool badgeOnTitleLine = false;
    bool showSubtitle = false;
    // The lines the second line may wrap over: more than one only in a card tall enough for them
    // below the title and above the badge (a lesson over several periods), so a long text stands
    // whole where it has the room.
    int subtitleLines = 1;
    // Dark theme, no background, not flat.
    bool hairline = false;
    // Light theme, no background.
    bool shadow = false;

    friend bool operator==(const ClassAccentCardLook&, const ClassAccentCardLook&) = default;
};

// The card's decisions, in the order the card takes them.
ClassAccentCardLook classAccentCardLook(const ClassAccentCardInput& input);

// The badge's font: bold in the app's family at the badge size times the text scaling.
QFont classAccentBadgeFont(double badgeSize, double textScale);
// Whether a badge text fits on one line into `width` with its padding; always in unbounded space.
bool passtIn(const QString& text, std::optional<double> width, const QFont& badgeFont);

}  // namespace sorvantik
