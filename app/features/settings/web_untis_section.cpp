/*
 * Keeps the state behind the WebUntis rows: it follows the open session, subscribes to that
 * session's import state and words the removal row from it. m_import is the one value behind
 * removable, the label and the info text, and setImport() is where it changes. configure() and
 * remove() open their dialogs over this object and pass them reevaluate(), which invalidates
 * untisImportProvider after a change.
 */
#include "app/features/settings/web_untis_section.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/features/settings/web_untis_dialog.h"
#include "app/shared/widgets/untis_disconnect/untis_disconnect_dialog.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

WebUntisSection::WebUntisSection(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

QString WebUntisSection::cloudGlyph() const
{
    return iconText(materialIcon<"cloud">());
}

QString WebUntisSection::linkOffGlyph() const
{
    return iconText(materialIcon<"link_off">());
}

QString WebUntisSection::removalLabel() const
{
    // A live and a disrupted connection can both still be disconnected and share the wording; an
    // orphaned import has only its lessons left to delete. With none the text is empty, matching
    // removable being false.
    switch (m_import) {
    case UntisImport::orphaned:
        return QStringLiteral("Importierten Stundenplan löschen");
    case UntisImport::live:
    case UntisImport::disrupted:
        return QStringLiteral("WebUntis trennen");
    case UntisImport::none:
        break;
    }
    return {};
}

QString WebUntisSection::removalInfo() const
{
    switch (m_import) {
    case UntisImport::orphaned:
        return QStringLiteral("Den importierten Stundenplan löschen – er wird nicht mehr aktualisiert");
    case UntisImport::live:
    case UntisImport::disrupted:
        return QStringLiteral("Verknüpfung lösen und den importierten Stundenplan löschen");
    case UntisImport::none:
        break;
    }
    return {};
}

void WebUntisSection::followSession(const std::shared_ptr<Container>& session)
{
    // The same session reported again keeps its running subscription and its state.
    if (session == m_session) {
        return;
    }
    m_session = session;
    // The old subscription is replaced and the state reset before the new session is looked at, so
    // a missing or disposed session leaves no removal row from the previous one.
    m_importWatch = Subscription();
    setImport(UntisImport::none);
    if (session == nullptr || session->isDisposed()) {
        return;
    }
    // The callback uses this, so the subscription is kept as a member. It is declared after
    // m_session and therefore destroyed before the session reference is released.
    m_importWatch = session->listen(
        untisImportOrNoneProvider, [this](const UntisImport*, const UntisImport& state) { setImport(state); }, {},
        true);
}

void WebUntisSection::setImport(UntisImport state)
{
    if (state == m_import) {
        return;
    }
    m_import = state;
    Q_EMIT importChanged();
}

std::function<void()> WebUntisSection::reevaluate() const
{
    // Bound to the session open at the time of this call, not to a later one. The weak pointer
    // keeps a waiting dialog from prolonging the session, and once that has ended the callback
    // does nothing.
    const std::weak_ptr<Container> weak = m_session;
    return [weak] {
        if (const std::shared_ptr<Container> session = weak.lock(); session != nullptr && !session->isDisposed()) {
            session->invalidate(untisImportProvider);
        }
    };
}

void WebUntisSection::configure()
{
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showWebUntisDialog(this, sessionCredentialsPort(m_session), reevaluate()), LogArea::webuntis,
           QStringLiteral("WebUntis konfigurieren"));
}

void WebUntisSection::remove()
{
    // removable() is checked here too, so a call from QML while there is no import opens nothing.
    if (m_session == nullptr || m_session->isDisposed() || !removable()) {
        return;
    }
    // The flag is true for a live or disrupted import and false for an orphaned one.
    detach(showUntisDisconnectDialog(this, *m_session, m_import != UntisImport::orphaned, reevaluate()),
           LogArea::webuntis, QStringLiteral("WebUntis trennen"));
}

}  // namespace sorvantik
