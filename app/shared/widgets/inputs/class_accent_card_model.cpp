/*
 * Keeps the card's inputs and publishes the look computed from them to QML. Setters go through
 * set(), which ignores an equal value, takes a snapshot of the published values, writes the field
 * and calls update(). That recomputes the look, emits changed, and emits lookChanged only when the
 * new snapshot differs from the old one.
 */
#include "app/shared/widgets/inputs/class_accent_card_model.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

namespace {

std::optional<QString> givenText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<double> givenSpace(qreal space)
{
    // Zero stays a real bound; only negative values mean unbounded.
    return space < 0 ? std::nullopt : std::optional<double>(space);
}

QString colorRole(CardTextTone tone)
{
    switch (tone) {
    case CardTextTone::normal:
        return QStringLiteral("onSurface");
    case CardTextTone::muted:
        return QStringLiteral("onSurfaceVariant");
    case CardTextTone::outline:
        return QStringLiteral("outline");
    }
    // Reached only by a value outside the enumerators; it gives every path a return.
    return QStringLiteral("onSurface");
}

}  // namespace

ClassAccentCardModel::ClassAccentCardModel(QObject* parent)
    : QObject(parent)
{
    // Computes the first look from the default inputs, so the getters are consistent before any
    // setter runs.
    update(shown());
}

// The snapshot has to be taken before the write, because shown() reads m_input directly; taken
// later, a new title size would compare equal and lookChanged would be missed. T is deduced from
// both arguments, so a setter must pass exactly the field's type, hence the double() casts.
template<typename T>
void ClassAccentCardModel::set(T& field, const T& value)
{
    if (field == value) {
        return;
    }
    const Shown before = shown();
    field = value;
    update(before);
}

void ClassAccentCardModel::setTitle(const QString& title)
{
    set(m_input.title, title);
}

void ClassAccentCardModel::setSubtitle(const QString& subtitle)
{
    set(m_input.subtitle, subtitle);
}

void ClassAccentCardModel::setBadge(const QString& badge)
{
    set(m_input.badge, givenText(badge));
}

void ClassAccentCardModel::setShortBadge(const QString& shortBadge)
{
    set(m_input.shortBadge, givenText(shortBadge));
}

void ClassAccentCardModel::setBadgeBreakpoint(qreal breakpoint)
{
    set(m_input.badgeBreakpoint, double(breakpoint));
}

void ClassAccentCardModel::setStruckThrough(bool struckThrough)
{
    set(m_input.struckThrough, struckThrough);
}

void ClassAccentCardModel::setShowStripe(bool showStripe)
{
    set(m_input.showStripe, showStripe);
}

void ClassAccentCardModel::setBackground(const QVariant& background)
{
    m_background = background;
    set(m_input.hasBackground, background.isValid() && !background.isNull());
}

void ClassAccentCardModel::setTitleSize(qreal size)
{
    set(m_input.titleSize, double(size));
}

void ClassAccentCardModel::setSubtitleSize(qreal size)
{
    set(m_input.subtitleSize, double(size));
}

void ClassAccentCardModel::setAvailableWidth(qreal width)
{
    set(m_input.width, givenSpace(width));
}

void ClassAccentCardModel::setAvailableHeight(qreal height)
{
    set(m_input.height, givenSpace(height));
}

void ClassAccentCardModel::setHorizontalPadding(qreal padding)
{
    set(m_input.horizontalPadding, double(padding));
}

void ClassAccentCardModel::setVerticalPadding(qreal padding)
{
    set(m_input.verticalPadding, double(padding));
}

void ClassAccentCardModel::setTextScale(qreal scale)
{
    set(m_input.textScale, double(scale));
}

void ClassAccentCardModel::setDark(bool dark)
{
    set(m_input.dark, dark);
}

// The look does not depend on this flag, but optionsButtonShown does, and that is part of the
// snapshot. While the options button is switched off, a change here emits changed alone.
void ClassAccentCardModel::setHasMore(bool hasMore)
{
    set(m_hasMore, hasMore);
}

void ClassAccentCardModel::setShowOptionsButton(bool show)
{
    set(m_showOptionsButton, show);
}

// m_look is replaced before either signal, so handlers already read the new decisions.
void ClassAccentCardModel::update(const Shown& before)
{
    m_look = classAccentCardLook(m_input);
    Q_EMIT changed();
    if (shown() != before) {
        Q_EMIT lookChanged();
    }
}

// A property that notifies through lookChanged must be covered here, directly or through m_look,
// or its bindings go stale when it alone changes. The pixel sizes are listed because they depend
// on inputs that can change while the look stays equal.
ClassAccentCardModel::Shown ClassAccentCardModel::shown() const
{
    return {m_look,          titlePixelSize(),     subtitlePixelSize(), badgePixelSize(),
            hasBackground(), optionsButtonShown(), focusLabel()};
}

QString ClassAccentCardModel::titleColorRole() const
{
    return colorRole(m_look.titleTone);
}

QString ClassAccentCardModel::subtitleColorRole() const
{
    return colorRole(m_look.subtitleTone);
}

QString ClassAccentCardModel::optionsGlyph() const
{
    return iconText(materialIcon<"more_horiz">());
}

}  // namespace sorvantik
