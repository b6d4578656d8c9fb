#include "app/root/root_view.h"

#include "app/core/providers/provider_scope.h"
#include "app/core/theme/app_fonts.h"
#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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

void mountRootView(const Engine& engine, Container& root)
{
    installGermanLocale(*engine.qml);
    loadAppFonts();
    engine.qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Root/RootScope.qml")));
    auto* scope = qobject_cast<ProviderScope*>(engine.window->rootObject());
    if (engine.window->status() != QQuickView::Ready || scope == nullptr) {
        const auto errors = engine.window->errors();
        throw StateError(QStringLiteral("Die Oberfläche ließ sich nicht laden: ")
                         + (errors.isEmpty() ? QStringLiteral("kein Wurzel-Bereich") : errors.first().toString()));
    }
    scope->setContainer(&root);
}

}  // namespace sorvantik
