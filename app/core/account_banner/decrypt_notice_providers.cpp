/*
 * Carries the process-wide store of decrypt failures into the provider system and words its notice
 * as banner entries. The notifier mirrors the store's value into its own state, so whoever watches
 * the provider follows the reports. decryptNoticeSpecs works only from the arguments it is given
 * and takes its wording from the two helpers for counts and kinds.
 */
#include "app/core/account_banner/decrypt_notice_providers.h"

#include "app/core/theme/material_icon.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/injection/ref.h"

#include <QHash>
#include <QStringList>

namespace sorvantik {

DecryptNotice DecryptNoticeNotifier::build(Ref& ref)
{
    DecryptNoticeStore& store = decryptNotices();
    auto listener = DecryptNoticeStore::makeListener([this, &store] { setState(store.value()); });
    store.addListener(listener);
    // The listener captures this notifier, so it has to leave the store before the notifier goes.
    // The value passed here is the one that was added above, as the store must recognise it.
    ref.onDispose([&store, listener] { store.removeListener(listener); });
    // The starting value is returned; setState in the listener serves only the changes after it.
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
    // Only 1 takes the singular, so 0 would give "0 Einträge".
    return count == 1 ? QStringLiteral("1 Eintrag") : QString::number(count) + QStringLiteral(" Einträge");
}

QString decryptKindLabel(const QString& table)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("school_classes"), QStringLiteral("Klassen")},
        {QStringLiteral("students"), QStringLiteral("Lernende")},
        {QStringLiteral("grades"), QStringLiteral("Noten")},
        {QStringLiteral("assessments"), QStringLiteral("Leistungsnachweise")},
        {QStringLiteral("grade_overrides"), QStringLiteral("Zeugnisnoten")},
        {QStringLiteral("student_events"), QStringLiteral("Ereignisse")},
        {QStringLiteral("daily_student_statuses"), QStringLiteral("Anwesenheiten")},
        {QStringLiteral("school_years"), QStringLiteral("Schuljahre")},
        {QStringLiteral("holidays"), QStringLiteral("Ferientage")},
        {QStringLiteral("schedules"), QStringLiteral("Stundenplan-Serien")},
        {QStringLiteral("untis_lessons"), QStringLiteral("Stundenplan-Einträge")},
        {QStringLiteral("checklists"), QStringLiteral("Checklisten")},
        {QStringLiteral("room_elements"), QStringLiteral("Sitzplan-Elemente")},
        {QStringLiteral("app_settings"), QStringLiteral("Einstellungen")},
    };
    return kinds.value(table, table);
}

QList<BannerSpec> decryptNoticeSpecs(const DecryptNotice& notice, const QColor& accent,
                                     std::function<void()> openUpdate)
{
    QList<BannerSpec> specs;
    // The three counts are checked independently, so one notice yields between zero and three
    // entries, in the fixed order of these blocks.
    if (const int newer = notice.newerFormatRows(); newer > 0) {
        const QString text = decryptEntries(newer) + QStringLiteral(" ")
                             + (newer == 1 ? QStringLiteral("braucht") : QStringLiteral("brauchen"))
                             + QStringLiteral(" ein App-Update");
        // This is the only entry with an action, so the callback is moved into it. An entry added
        // further down could no longer use openUpdate.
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
    if (const int unreadable = notice.unreadableRows(); unreadable > 0) {
        QStringList kinds;
        // The kinds follow the order of the notice's map, not of their labels: grades with 2 rows
        // and students with 1 give "3 Einträge nicht lesbar (Noten: 2, Lernende: 1)".
        for (auto it = notice.unreadable().cbegin(); it != notice.unreadable().cend(); ++it) {
            kinds.append(decryptKindLabel(it.key()) + QStringLiteral(": ") + QString::number(it.value()));
        }
        specs.append(BannerSpec::withAction(
            iconText(materialIcon<"report">()), accent,
            Wording::same(decryptEntries(unreadable) + QStringLiteral(" nicht lesbar (")
                          + kinds.join(QStringLiteral(", ")) + u')'),
            Wording::same(QStringLiteral("Beschädigt gespeichert – sie erscheinen wieder, sobald sie neu "
                                         "gespeichert werden")),
            std::nullopt));
    }
    return specs;
}

}  // namespace sorvantik
