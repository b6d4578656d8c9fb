/*
 * Holds a QVariant expected to carry a BannerSpec and derives from it what a banner tile shows. A
 * new spec or a switch of the compact flag runs update(), which rebuilds the cached texts and
 * emits changed(), while icon, accent and press() read the spec afresh on each call. A variant
 * that does not convert to BannerSpec gives empty parts and a press without effect.
 */
#include "app/shared/widgets/banners/banner_tile_model.h"

namespace sorvantik {

BannerTileModel::BannerTileModel(QObject* parent)
    : QObject(parent)
{
}

void BannerTileModel::setSpec(const QVariant& spec)
{
    m_spec = spec;
    update();
}

void BannerTileModel::setCompact(bool compact)
{
    if (m_compact == compact) {
        return;
    }
    m_compact = compact;
    update();
}

void BannerTileModel::setElided(bool elided)
{
    // The cached texts do not depend on this flag; tooltip() reads it on each call, so the signal
    // alone is enough.
    if (m_elided == elided) {
        return;
    }
    m_elided = elided;
    Q_EMIT changed();
}

void BannerTileModel::update()
{
    m_text = m_spec.canConvert<BannerSpec>() ? bannerTileText(m_spec.value<BannerSpec>(), m_compact) : BannerTileText{};
    Q_EMIT changed();
}

QString BannerTileModel::icon() const
{
    return m_spec.canConvert<BannerSpec>() ? m_spec.value<BannerSpec>().icon : QString();
}

bool BannerTileModel::hasAccent() const
{
    return m_spec.canConvert<BannerSpec>() && m_spec.value<BannerSpec>().accent.has_value();
}

QColor BannerTileModel::accent() const
{
    return hasAccent() ? *m_spec.value<BannerSpec>().accent : QColor();
}

QString BannerTileModel::detailPart() const
{
    return m_text.detail.isEmpty() ? QString() : QStringLiteral(" · ") + m_text.detail;
}

void BannerTileModel::press()
{
    if (!m_spec.canConvert<BannerSpec>()) {
        return;
    }
    // `offer` points into this local copy, so it stays valid even if the callback sets another
    // spec on the model.
    const BannerSpec spec = m_spec.value<BannerSpec>();
    if (const auto* offer = std::get_if<ActionSpec>(&spec.kind); offer && offer->action && offer->action->onPressed) {
        offer->action->onPressed();
    }
}

}  // namespace sorvantik
