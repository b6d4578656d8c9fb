#pragma once

#include "app/shared/widgets/banners/banner_spec.h"
#include "packages/crypto/decrypt_notice.h"
#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"

#include <QColor>
#include <QList>

#include <functional>

namespace sorvantik {

class Ref;

// Follows the process-wide decrypt notices while its provider lives.
class DecryptNoticeNotifier final : public Notifier<DecryptNotice>
{
public:
    DecryptNotice build(Ref& ref) override;
};

extern const NotifierProvider<DecryptNoticeNotifier> decryptNoticeProvider;

// Whether the decrypt-notice banner takes a place among the work area's banners.
bool decryptNoticeBannerVisible(Ref& ref);

// "1 Eintrag", else the number and " Einträge".
QString decryptEntries(int count);

// The name of a table's rows in the notice ("students": "Lernende"); the table's name for one not
// listed.
QString decryptKindLabel(const QString& table);

// The banner's entries: rows of a newer format first (with the update action), then rows under
// another key, then damaged rows with their counts per kind; none for an empty notice.
QList<BannerSpec> decryptNoticeSpecs(const DecryptNotice& notice, const QColor& accent,
                                     std::function<void()> openUpdate);

}  // namespace sorvantik
