#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace sorvantik {

// A text in two lengths: `regular` on a banner bar at least 600 wide, `compact` below.
struct Wording
{
    QString regular;
    QString compact;

    // Callers with one text use it for both lengths.
    static Wording same(const QString& text) { return Wording{text, text}; }
    friend bool operator==(const Wording&, const Wording&) = default;
};

// A banner's button.
struct BannerAction
{
    Wording label;
    std::function<void()> onPressed;
};

// A banner that only informs.
struct HintSpec
{
    Wording text;
};

// A banner that may offer something: a title, an optional second part and an optional button.
struct ActionSpec
{
    Wording text;
    std::optional<Wording> detail;
    std::optional<BannerAction> action;
};

// One banner of a banner bar: its icon (the glyph text), the icon's colour (the muted text colour
// when none), and what it says.
struct BannerSpec
{
    QString icon;
    std::optional<QColor> accent;
    std::variant<HintSpec, ActionSpec> kind;

    static BannerSpec hint(QString icon, std::optional<QColor> accent, Wording text)
    {
        return BannerSpec{std::move(icon), accent, HintSpec{std::move(text)}};
    }
    static BannerSpec withAction(QString icon, std::optional<QColor> accent, Wording text,
                                 std::optional<Wording> detail, std::optional<BannerAction> action)
    {
        return BannerSpec{std::move(icon), accent, ActionSpec{std::move(text), std::move(detail), std::move(action)}};
    }
};

// What a banner tile shows and tells assistive technology.
struct BannerTileText
{
    QString title;
    QString detail;  // empty when left out
    QString shownText;
    QString tooltip;  // empty when the shown text is the full text
    QString accessibleLabel;
    bool isButton = false;
    QString actionLabel;  // empty without an action

    friend bool operator==(const BannerTileText&, const BannerTileText&) = default;
};

// The shown parts of a tile from its spec: a compact tile picks the compact wordings and leaves
// an action banner's detail out when it carries a button.
BannerTileText bannerTileText(const BannerSpec& spec, bool compact);

// Where the top safe-area inset applies in a column of status bars above a page: only the
// first visible bar keeps it, or the page when no bar is visible.
struct BannerInsets
{
    QList<bool> entryKeepsTop;
    bool bodyKeepsTop = true;

    friend bool operator==(const BannerInsets&, const BannerInsets&) = default;
};
BannerInsets bannerInsetsFor(const QList<bool>& visible);

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::BannerSpec)
