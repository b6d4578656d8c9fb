#pragma once

#include "app/shared/widgets/banners/banner_spec.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

namespace sorvantik {

// The state of one banner tile: its shown parts from its spec and whether the bar is compact.
class BannerTileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A BannerSpec.
    Q_PROPERTY(QVariant spec READ spec WRITE setSpec NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool hasAccent READ hasAccent NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // " · " and the detail, or empty.
    Q_PROPERTY(QString detailPart READ detailPart NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    // Whether the tile had to cut its text: then the tooltip is the whole text.
    Q_PROPERTY(bool elided READ elided WRITE setElided NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)

public:
    explicit BannerTileModel(QObject* parent = nullptr);

    QVariant spec() const { return m_spec; }
    void setSpec(const QVariant& spec);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    QString icon() const;
    bool hasAccent() const;
    QColor accent() const;
    QString title() const { return m_text.title; }
    QString detailPart() const;
    QString shownText() const { return m_text.shownText; }
    // A cut text shows itself whole: the full text where the shown one is shorter, else the shown one.
    QString tooltip() const { return m_elided && m_text.tooltip.isEmpty() ? m_text.shownText : m_text.tooltip; }
    bool elided() const { return m_elided; }
    void setElided(bool elided);
    QString accessibleLabel() const { return m_text.accessibleLabel; }
    bool hasAction() const { return m_text.isButton; }
    QString actionLabel() const { return m_text.actionLabel; }

    // The button, the tile and the accessibility action all land here.
    Q_INVOKABLE void press();

Q_SIGNALS:
    void changed();

private:
    void update();

    QVariant m_spec;
    bool m_compact = false;
    bool m_elided = false;
    BannerTileText m_text;
};

}  // namespace sorvantik
