#pragma once

#include "app/core/account_banner/access_bar_data.h"
#include "app/core/providers/view_model.h"

#include <QCoroTask>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The account banner: the first matching of the account's notices and its button (consent,
// acknowledgement or retrying the synchronisation).
class AccessBannerModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // "error", "warning" or "info".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    // "none", "consent", "acknowledge" or "retry".
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit AccessBannerModel(QObject* parent = nullptr);

    bool shown() const { return m_data.has_value(); }
    QString icon() const { return m_data ? m_data->icon : QString(); }
    QString text() const { return m_data ? m_data->text : QString(); }
    QString tone() const;
    QString action() const;
    QString actionLabel() const;
    bool busy() const { return m_busy; }

    const std::optional<AccessBarData>& data() const { return m_data; }

    // The banner's button: opens the consent dialog in its mode, or retries the quarantined
    // changes.
    Q_INVOKABLE void act();

Q_SIGNALS:
    void changed();

private:
    void update();
    QCoro::Task<void> retry();

    AccessStatusRef m_status;
    std::optional<QuarantineNotice> m_quarantine;
    std::optional<AccessBarData> m_data;
    bool m_busy = false;
};

}  // namespace sorvantik
