#include "app/root/root_view.h"

#include "app/core/presentation/incubation_pacer.h"
#include "app/core/presentation/work_areas.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/route_table.h"
#include "app/core/router/router_providers.h"
#include "app/core/theme/app_fonts.h"
#include "app/core/theme/glyph_warmup.h"
#include "packages/core/app_error.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTranslator>

namespace sorvantik {

bool installGermanLocale(QQmlEngine& engine)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    engine.setUiLanguage(german.name());
    // Parented to the application: it stays installed for the rest of the process.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(german, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

namespace {

// The pages a sign-in shows: the work-area frame, the main navigation and its work areas.
QList<QUrl> signedInPages(const Router& router)
{
    QStringList screens{shellRoute().screen};
    if (const RouteDef* dashboard = matchRoute(QStringLiteral("/dashboard"))) {
        screens.append(dashboard->screen);
    }
    for (const WorkArea& area : workAreas()) {
        screens.append(area.screen);
    }
    QList<QUrl> pages;
    for (const QString& screen : screens) {
        if (const std::optional<QUrl> page = router.registeredPage(screen)) {
            pages.append(*page);
        }
    }
    return pages;
}

// After the first frame, the types of the signed-in pages are loaded and compiled on the QML type
// loader's thread while the login screen waits: the router makes a page at once when it navigates,
// and loading its types then would hold up the main thread at sign-in. The components stay with
// the view, and with them the engine's compiled types; nothing runs once they are loaded. The image
// plugins are loaded then too (below).
void preloadSignedInPages(QQmlEngine& engine, Container& root, QObject* view)
{
    root.read(frameSchedulerProvider)->afterFrame(view, [&engine, &root, view] {
        if (root.isDisposed()) {
            return;
        }
        try {
            for (const QUrl& page : signedInPages(*root.read(routerProvider))) {
                new QQmlComponent(&engine, page, QQmlComponent::Asynchronous, view);
            }
            // A text field that turns read-only asks whether it could paste, and the clipboard's first
            // answer loads Qt's image plugins: the login form's fields did that at the end of a sign-in,
            // 5 ms on the main thread while the signed-in screen was being made.
            QImageReader::supportedImageFormats();
        } catch (...) {
            // Only a head start: the pages still load when they are first shown.
            AppLogger::warn(QStringLiteral("Wurzelansicht: Die Seiten nach der Anmeldung ließen sich nicht vorladen"),
                            LogArea::ui, std::current_exception());
        }
    });
}

// After the first frame, the letters of the app's texts are drawn once in every face of its type
// scale, with the icons of the screens after a sign-in, in one pixel below the root view, and taken
// away after that frame: the render thread makes their glyphs (distance fields in a texture that
// grows with them) while the first screen waits. Made in the first frames of the next screen
// instead, they held up those frames by tens of milliseconds where no graphics card draws, and the
// main thread waited for them at sign-in.
void warmGlyphCaches(QQmlEngine& engine, Container& root, QQuickView& view)
{
    const std::shared_ptr<IFrameScheduler> frames = root.read(frameSchedulerProvider);
    QQuickItem* content = view.contentItem();
    // Only the scheduler runs its callbacks, so it is there while this one runs. Held by the
    // callback, it held itself and everything waiting in it whenever no frame came before it went.
    IFrameScheduler* const scheduler = frames.get();
    frames->afterFrame(content, [&engine, &view, scheduler, content] {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Theme/GlyphWarmup.qml")));
        auto* letters = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("fonts"), glyphWarmupFonts()},
                                                   {QStringLiteral("letters"), glyphWarmupLetters()},
                                                   {QStringLiteral("icons"), glyphWarmupIcons()},
                                                   {QStringLiteral("iconSizes"), glyphWarmupIconSizes()},
                                                   {QStringLiteral("styles"), glyphWarmupStyles()}}));
        if (letters == nullptr) {
            AppLogger::warn(QStringLiteral("Wurzelansicht: Die Schriftzeichen ließen sich nicht vorzeichnen: ")
                                + component.errorString(),
                            LogArea::ui);
            return;
        }
        letters->setParentItem(content);
        // Owned by the window's content too: a window closed before the next frame takes it along.
        letters->setParent(content);
        if (QQuickItem* rootView = view.rootObject()) {
            letters->stackBefore(rootView);
        }
        scheduler->afterFrame(letters, [letters] { letters->deleteLater(); });
    });
}

}  // namespace

void mountRootView(const Engine& engine, Container& root)
{
    installGermanLocale(*engine.qml);
    loadAppFonts();
    IncubationPacer::install(*engine.qml);
    engine.qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Root/RootScope.qml")));
    auto* scope = qobject_cast<ProviderScope*>(engine.window->rootObject());
    if (engine.window->status() != QQuickView::Ready || scope == nullptr) {
        const auto errors = engine.window->errors();
        throw StateError(QStringLiteral("Die Oberfläche ließ sich nicht laden: ")
                         + (errors.isEmpty() ? QStringLiteral("kein Wurzel-Bereich") : errors.first().toString()));
    }
    scope->setContainer(&root);
    preloadSignedInPages(*engine.qml, root, scope);
    warmGlyphCaches(*engine.qml, root, *engine.window);
}

}  // namespace sorvantik
