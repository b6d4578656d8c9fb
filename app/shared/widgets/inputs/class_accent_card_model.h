#pragma once

#include "app/shared/widgets/inputs/class_accent_card_look.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <tuple>

namespace sorvantik {

// The class card's decisions for QML (classAccentCardLook) from what the card is given. An empty
// badge, short badge or tooltip counts as none; a negative available width or height as
// unbounded. The decisions notify only when one of them changes: a card whose size follows its
// content (in a layout) feeds its size back as available space, and a notification for every
// new size would re-run the bindings that made that size while they are being written.
class ClassAccentCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY changed)
    Q_PROPERTY(QString badge READ badge WRITE setBadge NOTIFY changed)
    Q_PROPERTY(QString shortBadge READ shortBadge WRITE setShortBadge NOTIFY changed)
    Q_PROPERTY(qreal badgeBreakpoint READ badgeBreakpoint WRITE setBadgeBreakpoint NOTIFY changed)
    Q_PROPERTY(bool struckThrough READ struckThrough WRITE setStruckThrough NOTIFY changed)
    Q_PROPERTY(bool showStripe READ showStripe WRITE setShowStripe NOTIFY changed)
    // A colour, or undefined for the theme's low surface tone.
    Q_PROPERTY(QVariant background READ background WRITE setBackground NOTIFY changed)
    Q_PROPERTY(qreal titleSize READ titleSize WRITE setTitleSize NOTIFY changed)
    Q_PROPERTY(qreal subtitleSize READ subtitleSize WRITE setSubtitleSize NOTIFY changed)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(qreal availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY changed)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding WRITE setHorizontalPadding NOTIFY changed)
    Q_PROPERTY(qreal verticalPadding READ verticalPadding WRITE setVerticalPadding NOTIFY changed)
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY changed)
    Q_PROPERTY(bool showOptionsButton READ showOptionsButton WRITE setShowOptionsButton NOTIFY changed)

    Q_PROPERTY(bool flat READ flat NOTIFY lookChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY lookChanged)
    // Names of Theme.color roles.
    Q_PROPERTY(QString titleColorRole READ titleColorRole NOTIFY lookChanged)
    Q_PROPERTY(QString subtitleColorRole READ subtitleColorRole NOTIFY lookChanged)
    Q_PROPERTY(bool hasBackground READ hasBackground NOTIFY lookChanged)
    // Scaled by the text scaling, like the title and subtitle sizes.
    Q_PROPERTY(qreal badgePixelSize READ badgePixelSize NOTIFY lookChanged)
    Q_PROPERTY(qreal titlePixelSize READ titlePixelSize NOTIFY lookChanged)
    Q_PROPERTY(qreal subtitlePixelSize READ subtitlePixelSize NOTIFY lookChanged)
    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY lookChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY lookChanged)
    Q_PROPERTY(bool badgeOnTitleLine READ badgeOnTitleLine NOTIFY lookChanged)
    Q_PROPERTY(bool showSubtitle READ showSubtitle NOTIFY lookChanged)
    Q_PROPERTY(int subtitleLines READ subtitleLines NOTIFY lookChanged)
    Q_PROPERTY(bool hairline READ hairline NOTIFY lookChanged)
    Q_PROPERTY(bool shadow READ shadow NOTIFY lookChanged)
    Q_PROPERTY(bool optionsButtonShown READ optionsButtonShown NOTIFY lookChanged)
    Q_PROPERTY(QString optionsTooltip READ optionsTooltip CONSTANT)
    Q_PROPERTY(QString optionsGlyph READ optionsGlyph CONSTANT)
    // The name of the card's own focus item.
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY lookChanged)

public:
    explicit ClassAccentCardModel(QObject* parent = nullptr);

    QString title() const { return m_input.title; }
    void setTitle(const QString& title);
    QString subtitle() const { return m_input.subtitle; }
    void setSubtitle(const QString& subtitle);
    QString badge() const { return m_input.badge.value_or(QString()); }
    void setBadge(const QString& badge);
    QString shortBadge() const { return m_input.shortBadge.value_or(QString()); }
    void setShortBadge(const QString& shortBadge);
    qreal badgeBreakpoint() const { return m_input.badgeBreakpoint; }
    void setBadgeBreakpoint(qreal breakpoint);
    bool struckThrough() const { return m_input.struckThrough; }
    void setStruckThrough(bool struckThrough);
    bool showStripe() const { return m_input.showStripe; }
    void setShowStripe(bool showStripe);
    QVariant background() const { return m_background; }
    void setBackground(const QVariant& background);
    qreal titleSize() const { return m_input.titleSize; }
    void setTitleSize(qreal size);
    qreal subtitleSize() const { return m_input.subtitleSize; }
    void setSubtitleSize(qreal size);
    qreal availableWidth() const { return m_input.width.value_or(-1); }
    void setAvailableWidth(qreal width);
    qreal availableHeight() const { return m_input.height.value_or(-1); }
    void setAvailableHeight(qreal height);
    qreal horizontalPadding() const { return m_input.horizontalPadding; }
    void setHorizontalPadding(qreal padding);
    qreal verticalPadding() const { return m_input.verticalPadding; }
    void setVerticalPadding(qreal padding);
    qreal textScale() const { return m_input.textScale; }
    void setTextScale(qreal scale);
    bool dark() const { return m_input.dark; }
    void setDark(bool dark);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    bool showOptionsButton() const { return m_showOptionsButton; }
    void setShowOptionsButton(bool show);

    const ClassAccentCardLook& look() const { return m_look; }
    bool flat() const { return m_look.flat; }
    bool narrow() const { return m_look.narrow; }
    QString titleColorRole() const;
    QString subtitleColorRole() const;
    bool hasBackground() const { return m_input.hasBackground; }
    qreal badgePixelSize() const { return m_look.badgeSize * m_input.textScale; }
    qreal titlePixelSize() const { return m_input.titleSize * m_input.textScale; }
    qreal subtitlePixelSize() const { return m_input.subtitleSize * m_input.textScale; }
    bool hasBadge() const { return m_look.badgeText.has_value(); }
    QString badgeText() const { return m_look.badgeText.value_or(QString()); }
    bool badgeOnTitleLine() const { return m_look.badgeOnTitleLine; }
    bool showSubtitle() const { return m_look.showSubtitle; }
    int subtitleLines() const { return m_look.subtitleLines; }
    bool hairline() const { return m_look.hairline; }
    bool shadow() const { return m_look.shadow; }
    bool optionsButtonShown() const { return m_showOptionsButton && m_hasMore; }
    QString optionsTooltip() const { return QStringLiteral("Optionen"); }
    QString optionsGlyph() const;
    QString focusLabel() const { return QStringLiteral("ClassAccentCard ") + m_input.title; }

Q_SIGNALS:
    // An input changed.
    void changed();
    void lookChanged();

private:
    template<typename T>
    void set(T& field, const T& value);
    // Everything QML reads, to see whether an input changed any of it.
    using Shown = std::tuple<ClassAccentCardLook, qreal, qreal, qreal, bool, bool, QString>;
    Shown shown() const;
    // After an input changed; `before` is what QML read until then.
    void update(const Shown& before);

    ClassAccentCardInput m_input;
    QVariant m_background;
    bool m_hasMore = false;
    bool m_showOptionsButton = false;
    ClassAccentCardLook m_look;
};

}  // namespace sorvantik
