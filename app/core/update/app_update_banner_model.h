#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/update/app_update_notice.h"

#include <QColor>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The state of the update bar above the work area: what it says, how it looks, and whether it
// offers to hide the notice of this version.
class AppUpdateBannerModel : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppUpdateBannerModel)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString iconGlyph READ iconGlyph NOTIFY changed)
    Q_PROPERTY(QString downloadLabel READ downloadLabel CONSTANT)
    Q_PROPERTY(QString dismissLabel READ dismissLabel CONSTANT)
    Q_PROPERTY(bool closable READ closable NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)

public:
    explicit AppUpdateBannerModel(QObject* parent = nullptr);

    bool shown() const { return !std::holds_alternative<AppUpdateNone>(m_notice); }
    QString text() const;
    // "info" or "warning"; empty while nothing is shown.
    QString tone() const;
    // "system_update" or "sync_problem".
    QString icon() const;
    // What stands for the icon where its font is missing: a warning sign or a down arrow.
    QString iconGlyph() const;
    QString downloadLabel() const { return QStringLiteral("Herunterladen"); }
    QString dismissLabel() const { return QStringLiteral("Ausblenden"); }
    bool closable() const { return dismissibleVersion().has_value(); }
    QColor background() const;
    QColor foreground() const;

    const AppUpdateNotice& notice() const { return m_notice; }

    // "Herunterladen"
    Q_INVOKABLE void download();
    // The close icon: hides every notice up to this version.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> dismissibleVersion() const;

    AppUpdateNotice m_notice = AppUpdateNone{};
};

}  // namespace sorvantik
