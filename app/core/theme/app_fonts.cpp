/*
 * Registers the embedded font files with Qt and hands their licence texts to the licence registry.
 * The two public functions are independent of each other; both read from the same resource folder.
 */
#include "app/core/theme/app_fonts.h"

#include "app/core/platform/license_registry.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/text_styles.h"
#include "packages/observability/app_logger.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace sorvantik {

namespace {

QString apacheLicense()
{
    QFile file(QStringLiteral(":/sorvantik/fonts/Apache-2.0.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

void loadAppFonts()
{
    // The initialiser of a static local runs once, even with concurrent callers, so a font that
    // failed is not retried by a later call. Qt's font database needs the QGuiApplication to exist
    // before the first call.
    static const bool loaded = [] {
        const QStringList files{QStringLiteral("Roboto-Regular.ttf"), QStringLiteral("Roboto-Medium.ttf"),
                                QStringLiteral("Roboto-Bold.ttf"), QStringLiteral("MaterialIcons-Regular.ttf")};
        bool all = true;
        for (const QString& file : files) {
            // A negative id means failure; the loop goes on so that the other fonts still load.
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/sorvantik/fonts/") + file) < 0) {
                AppLogger::warn(QStringLiteral("Schrift %1 ließ sich nicht laden").arg(file), LogArea::ui);
                all = false;
            }
        }
        return all;
    }();
    (void)loaded;
}

void registerFontLicenses()
{
    const QString apache = apacheLicense();
    LicenseRegistry::add({
        QStringLiteral("Roboto (Schrift)"),
        QStringLiteral("Copyright 2015 Google Inc. Lizenziert unter der Apache License, Version 2.0.\n\n") + apache,
    });
    LicenseRegistry::add({
        QStringLiteral("Material Icons (Symbolschrift)"),
        QStringLiteral("Copyright Google Inc. Lizenziert unter der Apache License, Version 2.0.\n\n") + apache,
    });
}

}  // namespace sorvantik
