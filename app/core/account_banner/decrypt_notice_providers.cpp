#include "app/core/account_banner/decrypt_notice_providers.h"

#include "app/core/theme/material_icon.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/injection/ref.h"

namespace sorvantik {

DecryptNotice DecryptNoticeNotifier::build(Ref& ref)
{
    DecryptNoticeStore& store = decryptNotices();
    auto listener = DecryptNoticeStore::makeListener([this, &store] { setState(store.value()); });
    store.addListener(listener);
    ref.onDispose([&store, listener] { store.removeListener(listener); });
    return store.value();
}

const NotifierProvider<DecryptNoticeNotifier> decryptNoticeProvider(QStringLiteral("decryptNoticeProvider"), [] {
    return std::make_shared<DecryptNoticeNotifier>();
});

bool decryptNoticeBannerVisible(Ref& ref)
{
    return !ref.watch(decryptNoticeProvider).isEmpty();
}

QString decryptEntries(int count)
{
    return count == 1 ? QStringLiteral("1 Eintrag") : QString::number(count) + QStringLiteral(" Einträge");
}

QList<BannerSpec> decryptNoticeSpecs(const DecryptNotice& notice, const QColor& accent,
                                     std::function<void()> openUpdate)
{
    QList<BannerSpec> specs;
    if (const int newer = notice.newerFormatRows(); newer > 0) {
        const QString text = decryptEntries(newer) + QStringLiteral(" ")
                             + (newer == 1 ? QStringLiteral("braucht") : QStringLiteral("brauchen"))
                             + QStringLiteral(" ein App-Update");
        specs.append(BannerSpec::withAction(
            iconText(materialIcon<"system_update">()), accent, Wording::same(text), std::nullopt,
            BannerAction{Wording::same(QStringLiteral("Aktualisieren")), std::move(openUpdate)}));
    }
    if (const int foreign = notice.foreignKeyRows(); foreign > 0) {
        specs.append(
            BannerSpec::withAction(iconText(materialIcon<"key_off">()), accent,
                                   Wording::same(decryptEntries(foreign) + QStringLiteral(" nicht entschlüsselbar")),
                                   Wording::same(QStringLiteral("Abmelden und neu anmelden")), std::nullopt));
    }
    return specs;
}

}  // namespace sorvantik
