#pragma once

#include "app/core/platform/file_panels.h"
#include "app/core/platform/key_value_store.h"
#include "app/core/platform/local_auth.h"
#include "app/core/platform/pdf_printing.h"
#include "app/core/platform/url_launcher.h"
#include "app/core/platform/version_info.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace sorvantik {

class SecureStore;

// The native plug-ins the host hands to the App. Kinds without a Linux counterpart yet
// (share sheet, QR scanner, error-reporting client) are registered by key and left empty.
class PlatformPlugins
{
public:
    // Keys in the order the host registers them.
    static const QStringList& registrationOrder();

    void markRegistered(const QString& key);
    const QStringList& registered() const { return m_registered; }

    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<LocalAuth> localAuth;
    std::shared_ptr<VersionInfo> versionInfo;
    std::shared_ptr<PdfPrinting> pdfPrinting;
    std::shared_ptr<KeyValueStore> keyValueStore;
    std::shared_ptr<UrlLauncher> urlLauncher;

private:
    QStringList m_registered;
};

}  // namespace sorvantik
