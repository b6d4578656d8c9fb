/*
 * Takes a settings page back through the router of the page it sits in, and does nothing without a
 * page, a router or somewhere to go back to.
 */
#include "app/features/settings/settings_page_exit.h"

#include "app/core/router/route_page.h"
#include "app/core/router/router.h"

namespace sorvantik {

bool SettingsPageExit::canLeave()
{
    const RoutePage* page = RoutePage::of(this);
    return page != nullptr && page->router() != nullptr && page->router()->canPop();
}

void SettingsPageExit::leave()
{
    if (canLeave()) {
        RoutePage::of(this)->router()->pop();
    }
}

}  // namespace sorvantik
