#include "host/host_window.h"

#include "host/plugins/build_version_info.h"
#include "host/plugins/desktop_pdf_printing.h"
#include "host/plugins/desktop_url_launcher.h"
#include "host/plugins/dialog_file_panels.h"
#include "host/plugins/secret_service_store.h"
#include "host/plugins/settings_key_value_store.h"
#include "host/plugins/unavailable_local_auth.h"

namespace sorvantik {

namespace {

// The QML engine compiles a JavaScript function to machine code once it has run this often (Qt's
// default is 3). Making a screen runs a delegate's bindings once per delegate, hundreds of times for
// the week's tiles, and every compilation changes the protection of executable pages, which
// interrupts each core the process's threads (the render thread, the rasteriser's) run on; the
// bindings are compiled ahead of time where they can be, and a function that keeps running is still
// compiled. A value set from outside is kept.
constexpr const char* kJitCallThreshold = "1000";

std::unique_ptr<QQmlEngine> makeQmlEngine()
{
    // Read once, when the engine is made.
    if (!qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD")) {
        qputenv("QV4_JIT_CALL_THRESHOLD", kJitCallThreshold);
    }
    return std::make_unique<QQmlEngine>();
}

}  // namespace

void registerGeneratedPlugins(PlatformPlugins& plugins)
{
    for (const QString& key : PlatformPlugins::registrationOrder()) {
        if (key == QLatin1String("file_panels")) {
            plugins.filePanels = std::make_shared<DialogFilePanels>();
        } else if (key == QLatin1String("secure_storage")) {
            plugins.secureStore = std::make_shared<SecretServiceStore>();
        } else if (key == QLatin1String("local_auth")) {
            plugins.localAuth = std::make_shared<UnavailableLocalAuth>();
        } else if (key == QLatin1String("version_info")) {
            plugins.versionInfo = std::make_shared<BuildVersionInfo>();
        } else if (key == QLatin1String("pdf_printing")) {
            plugins.pdfPrinting = std::make_shared<DesktopPdfPrinting>();
        } else if (key == QLatin1String("key_value_store")) {
            plugins.keyValueStore = std::make_shared<SettingsKeyValueStore>();
        } else if (key == QLatin1String("url_launcher")) {
            plugins.urlLauncher = std::make_shared<DesktopUrlLauncher>();
        }
        // qr_scanner, error_reporting and share_sheet have no Linux counterpart yet.
        plugins.markRegistered(key);
    }
}

HostWindow::HostWindow()
    : m_qmlEngine(makeQmlEngine())
    , m_view(m_qmlEngine.get(), nullptr)
{
    m_view.setTitle(QStringLiteral("Sorvantik"));
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    m_view.resize(1100, 760);

    registerGeneratedPlugins(m_plugins);
    m_channels.setHandler(QString::fromLatin1(FileReplaceHandler::kChannel),
                          [this](const QString& method, const QVariantMap& arguments) {
                              return m_fileReplace.handle(method, arguments);
                          });
    m_engine = Engine{&m_view, m_view.engine(), &m_channels, &m_plugins};
}

}  // namespace sorvantik
