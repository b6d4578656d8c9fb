/*
 * Translates the banner rule between QML lists and bannerInsetsFor, and holds the safe-area insets
 * that QML bindings follow through one change signal.
 */
#include "app/shared/widgets/widget_rules.h"

#include "app/shared/widgets/banners/banner_spec.h"

#include <QJSEngine>

namespace sorvantik {

QVariantMap WidgetRules::bannerInsets(const QVariantList& visible)
{
    QList<bool> flags;
    for (const QVariant& entry : visible) {
        flags.append(entry.toBool());
    }
    const BannerInsets insets = bannerInsetsFor(flags);
    QVariantList keeps;
    for (const bool keep : insets.entryKeepsTop) {
        keeps.append(keep);
    }
    return {{QStringLiteral("entryKeepsTop"), keeps}, {QStringLiteral("bodyKeepsTop"), insets.bodyKeepsTop}};
}

SafeAreaInsets* SafeAreaInsets::instance()
{
    static SafeAreaInsets* insets = new SafeAreaInsets;
    return insets;
}

SafeAreaInsets* SafeAreaInsets::create(QQmlEngine*, QJSEngine*)
{
    SafeAreaInsets* insets = instance();
    // An engine otherwise owns the singleton it gets from create and would delete it for the
    // remaining engines.
    QJSEngine::setObjectOwnership(insets, QJSEngine::CppOwnership);
    return insets;
}

void SafeAreaInsets::set(const QMarginsF& insets)
{
    // Equal margins emit nothing, which spares the bindings on all four edges a needless update.
    if (m_insets == insets) {
        return;
    }
    m_insets = insets;
    Q_EMIT changed();
}

}  // namespace sorvantik
