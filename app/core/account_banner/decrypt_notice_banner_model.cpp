/*
 * Keeps a copy of the watched notice and turns it into banner entries on request. A new notice or
 * accent raises changed, on which QML reads specs again; the entries are rebuilt at each read and
 * not stored.
 */
#include "app/core/account_banner/decrypt_notice_banner_model.h"

#include "app/core/account_banner/decrypt_notice_providers.h"
#include "app/core/account_banner/open_update.h"

#include <QPointer>

namespace sorvantik {

DecryptNoticeBannerModel::DecryptNoticeBannerModel(QObject* parent)
    : ViewModel(parent)
{
    watch(decryptNoticeProvider, [this](const DecryptNotice& notice) {
        if (notice == m_notice) {
            return;
        }
        m_notice = notice;
        Q_EMIT changed();
    });
}

QVariantList DecryptNoticeBannerModel::specs()
{
    QVariantList list;
    // The callback travels inside the returned specs and may outlive this model, hence the guarded
    // pointer instead of a captured this.
    QPointer<DecryptNoticeBannerModel> self(this);
    for (const BannerSpec& spec : decryptNoticeSpecs(m_notice, m_accent, [self] {
             if (self) {
                 self->openUpdate();
             }
         })) {
        list.append(QVariant::fromValue(spec));
    }
    return list;
}

void DecryptNoticeBannerModel::setAccent(const QColor& accent)
{
    if (accent == m_accent) {
        return;
    }
    m_accent = accent;
    Q_EMIT changed();
}

void DecryptNoticeBannerModel::openUpdate()
{
    openUpdateFrom(container());
}

}  // namespace sorvantik
