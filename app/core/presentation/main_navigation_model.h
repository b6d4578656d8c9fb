#pragma once

#include "app/core/platform/app_lifecycle.h"
#include "app/core/presentation/root_scoped_view_model.h"
#include "app/core/router/router.h"
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/services/bootstrap/boot_status.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// The state of the main navigation. It follows the open session (none: every call to the boot
// service is skipped), shows the boot screen until the session's boot is ready, starts the boot
// after the first frame and resumes it on every return to the foreground while the screen
// lives, and turns boot status changes into the rollover notice, the rollover failure toast and
// the retention prompt. Its work areas are the registered ones, each at its own tab.
class MainNavigationModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY bootChanged)
    // Whether the screen is in the window: it is made out of it, and put in once complete.
    Q_PROPERTY(bool inWindow READ inWindow WRITE setInWindow NOTIFY bootChanged)
    // Whether the work areas are made: with the ready boot, and out of sight behind the boot screen
    // once the screen is in the window (begun while it is being made, they would hold it back until
    // they were complete, and the login screen with it), except while a backup downloads (every
    // piece that lands would have their pages read again). They are shown once the boot is ready.
    Q_PROPERTY(bool workAreasWanted READ workAreasWanted NOTIFY bootChanged)
    Q_PROPERTY(QString bootLine READ bootLine NOTIFY bootChanged)
    Q_PROPERTY(QString bootDetail READ bootDetail NOTIFY bootChanged)
    // Each registered area: {"index", "label", "glyph"}, in tab order.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    // The tab shown (-1 while no area is registered) and its page.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QUrl selectedPage READ selectedPage NOTIFY selectionChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    // Below 600: the bottom bar instead of the rail.
    Q_PROPERTY(bool compact READ compact NOTIFY windowWidthChanged)

public:
    static const QString kRolloverFailure;

    explicit MainNavigationModel(QObject* parent = nullptr);

    void componentComplete() override;

    bool ready() const { return m_status && m_status->phase == BootPhase::ready; }
    bool workAreasWanted() const
    {
        return ready() || (m_inWindow && m_status && m_status->phase != BootPhase::restoring);
    }
    bool inWindow() const { return m_inWindow; }
    void setInWindow(bool inWindow);
    QString bootLine() const;
    QString bootDetail() const;
    QVariantList destinations() const;
    int selectedIndex() const { return m_selected; }
    QUrl selectedPage() const;
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    bool compact() const;
    bool retentionRunning() const { return m_retentionRunning; }

    // Shows a registered area's tab; anything else changes nothing.
    Q_INVOKABLE void select(int index);

Q_SIGNALS:
    void bootChanged();
    void destinationsChanged();
    void selectionChanged();
    void windowWidthChanged();

private:
    void followSession(const std::shared_ptr<Container>& session);
    void followLifecycle();
    void statusChanged(const BootStatus& status);
    void react(const BootStatus& previous, const BootStatus& next);
    // The open session's boot service, or null without a session (or when it cannot be built).
    // While a backup is swapped in, the session is closed: the boot screen says so.
    bool restoreRunning() const;
    std::shared_ptr<AppBootstrapService> bootService() const;
    bool registered(int index) const;
    void chooseInitialTab();
    QCoro::Task<void> showRolloverNotice(QString label);
    QCoro::Task<void> runRetention(RetentionAction action);

    std::shared_ptr<Router> m_router;
    std::shared_ptr<AppLifecycle> m_lifecycle;
    std::shared_ptr<Container> m_session;
    Subscription m_bootStatus;
    Subscription m_resume;
    std::optional<BootStatus> m_status;
    bool m_retentionRunning = false;
    bool m_completed = false;
    bool m_inWindow = false;
    int m_selected = -1;
    qreal m_windowWidth = 0;
};

}  // namespace sorvantik
