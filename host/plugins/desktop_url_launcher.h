/*
 * Opens URLs through the desktop and answers whether that worked.
 */
#pragma once

#include "app/core/platform/url_launcher.h"

namespace sorvantik {

class DesktopUrlLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> openUrl(QUrl url) override;
};

}  // namespace sorvantik
