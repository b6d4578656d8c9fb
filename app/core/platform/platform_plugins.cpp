/*
 * Holds the fixed order of plug-in keys and, separately, a log of keys reported through
 * markRegistered, which keeps call order and duplicates and does not check a key against that
 * fixed list.
 */
#include "app/core/platform/platform_plugins.h"

namespace sorvantik {

const QStringList& PlatformPlugins::registrationOrder()
{
    static const QStringList order{
        QStringLiteral("file_panels"),     QStringLiteral("secure_storage"), QStringLiteral("local_auth"),
        QStringLiteral("qr_scanner"),      QStringLiteral("version_info"),   QStringLiteral("pdf_printing"),
        QStringLiteral("error_reporting"), QStringLiteral("share_sheet"),    QStringLiteral("key_value_store"),
        QStringLiteral("url_launcher"),
    };
    return order;
}

void PlatformPlugins::markRegistered(const QString& key)
{
    m_registered.append(key);
}

}  // namespace sorvantik
