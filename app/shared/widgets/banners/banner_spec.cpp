/*
 * Works out what a banner tile says in its regular or compact form, and which bar in a column
 * keeps the top safe-area inset. Both functions compute plain values from their arguments and keep
 * no state.
 */
#include "app/shared/widgets/banners/banner_spec.h"

namespace sorvantik {

namespace {

const QString kSeparator = QStringLiteral(" · ");

QString pick(const Wording& wording, bool compact)
{
    return compact ? wording.compact : wording.regular;
}

}  // namespace

BannerTileText bannerTileText(const BannerSpec& spec, bool compact)
{
    BannerTileText result;
    QString fullText;
    const BannerAction* action = nullptr;
    if (const auto* hint = std::get_if<HintSpec>(&spec.kind)) {
        result.title = pick(hint->text, compact);
        fullText = hint->text.regular;
    } else {
        const auto& offer = std::get<ActionSpec>(spec.kind);
        result.title = pick(offer.text, compact);
        action = offer.action ? &*offer.action : nullptr;
        // A compact tile drops the detail only to make room for a button; without one it shows the
        // detail in its compact wording.
        if (offer.detail && (!compact || action == nullptr)) {
            result.detail = pick(*offer.detail, compact);
        }
        fullText = offer.text.regular + (offer.detail ? kSeparator + offer.detail->regular : QString());
    }
    result.shownText = result.detail.isEmpty() ? result.title : result.title + kSeparator + result.detail;
    // For title "A", detail "B" and a button, a compact tile shows only the compact title, so the
    // tooltip supplies "A · B".
    if (result.shownText != fullText) {
        result.tooltip = fullText;
    }
    result.isButton = action != nullptr;
    result.accessibleLabel = result.shownText;
    if (action != nullptr) {
        result.actionLabel = pick(action->label, compact);
        // Assistive technology hears the regular label even where the button shows the compact
        // one.
        result.accessibleLabel += QStringLiteral(". ") + action->label.regular;
    }
    return result;
}

BannerInsets bannerInsetsFor(const QList<bool>& visible)
{
    BannerInsets result;
    const qsizetype firstVisible = visible.indexOf(true);
    for (qsizetype i = 0; i < visible.size(); ++i) {
        // Hidden bars above the first visible one keep their inset too: {false, true, true} gives
        // {true, true, false}. With none visible, indexOf returns -1, and every entry and the body
        // keep it.
        result.entryKeepsTop.append(firstVisible < 0 || i <= firstVisible);
    }
    result.bodyKeepsTop = firstVisible < 0;
    return result;
}

}  // namespace sorvantik
