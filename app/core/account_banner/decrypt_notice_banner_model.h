#pragma once

#include "app/core/providers/view_model.h"
#include "packages/crypto/decrypt_notice.h"

#include <QColor>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The decrypt-notice banner: its entries follow the watched notice; the accent comes from the
// theme.
class DecryptNoticeBannerModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // BannerSpec values for a BannerBar.
    Q_PROPERTY(QVariantList specs READ specs NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)

public:
    explicit DecryptNoticeBannerModel(QObject* parent = nullptr);

    bool shown() const { return !m_notice.isEmpty(); }
    QVariantList specs();
    QColor accent() const { return m_accent; }
    void setAccent(const QColor& accent);

Q_SIGNALS:
    void changed();

private:
    void openUpdate();

    DecryptNotice m_notice;
    QColor m_accent;
};

}  // namespace sorvantik
