/*
 * Runs the credentials dialog on a port of three callbacks, so the model itself never touches the
 * session. showWebUntisDialog creates the model, starts load() beside the opening dialog and marks
 * the model closed afterwards, which keeps a late answer out of the fields. The buttons go through
 * DialogHelper::guarded and runFor to runSave or runDisconnect. Both of these copy the members
 * they need later into locals, because the model can be disposed of with its dialog.
 */
#include "app/features/settings/web_untis_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/dialog_write.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/shared/widgets/untis_disconnect/untis_disconnect_dialog.h"
#include "packages/core/app_error.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

const QString kSaveFailed = QStringLiteral("Zugangsdaten konnten nicht gespeichert werden.");
// The WebUntis service's domain, as the school's address shows it.
const QString kUntisDomain = QStringLiteral("webuntis.com");

// The null test comes first, so isMounted is asked only about a section that still exists.
bool shown(const QPointer<QObject>& section)
{
    return section && isMounted(section.data());
}

// Both tests are needed: a disposed container can still be locked while someone else holds it. The
// exception is thrown inside the storedOf coroutine and so reaches whoever awaits the load.
std::shared_ptr<Container> live(const std::weak_ptr<Container>& weak)
{
    std::shared_ptr<Container> session = weak.lock();
    if (session == nullptr || session->isDisposed()) {
        throw StateError(QStringLiteral("Die Sitzung ist beendet."));
    }
    return session;
}

// Step between a guarded action and a member coroutine. The member runs on a plain this, so the
// model is tested right before the call; if it has gone, the action ends without doing anything.
QCoro::Task<void> runFor(QPointer<WebUntisCredentialsModel> self, QPointer<DialogFrameModel> dialog,
                         QCoro::Task<void> (WebUntisCredentialsModel::*member)(QPointer<DialogFrameModel>))
{
    if (self) {
        auto running = (self.data()->*member)(dialog);
        co_await std::move(running);
    }
}

QCoro::Task<std::optional<UntisCredentials>> storedOf(std::weak_ptr<Container> weak)
{
    // The session is held only for this statement; the shared pointer to the queries is what lives
    // across the wait.
    const std::shared_ptr<IWebUntisSyncQueries> queries = live(weak)->read(webUntisSyncQueriesProvider);
    co_return co_await queries->getStoredCredentials();
}

QCoro::Task<WriteOutcome<>> saveTo(std::weak_ptr<Container> weak, UntisCredentialsInput input)
{
    // The strong reference stays in the coroutine frame because saveUntisCredentials receives the
    // container by reference and must find it alive until the write ends.
    const std::shared_ptr<Container> session = weak.lock();
    if (session == nullptr || session->isDisposed()) {
        // An ended session is returned as a failed write, not thrown, so runSave takes its normal
        // failure path: the message appears and the dialog stays open.
        co_return WriteFailure{std::make_exception_ptr(StateError(QStringLiteral("Die Sitzung ist beendet.")))};
    }
    co_return co_await saveUntisCredentials(*session, input.server, input.school, input.username, input.password);
}

}  // namespace

WebUntisCredentialsPort sessionCredentialsPort(const std::shared_ptr<Container>& session)
{
    const std::weak_ptr<Container> weak = session;
    WebUntisCredentialsPort port;
    // This lambda and the one for save are not coroutines themselves: they hand the weak pointer
    // by value to a free coroutine, so a running task does not depend on the captures of the port.
    port.load = [weak] { return storedOf(weak); };
    port.save = [weak](UntisCredentialsInput input) { return saveTo(weak, std::move(input)); };
    port.disconnect = [weak](QObject* section, std::function<void()> onSaved) {
        const std::shared_ptr<Container> session = weak.lock();
        if (session == nullptr || session->isDisposed()) {
            return;
        }
        detach(showUntisDisconnectDialog(section, *session, true, std::move(onSaved)), LogArea::webuntis,
               QStringLiteral("WebUntis trennen"));
    };
    return port;
}

WebUntisCredentialsModel::WebUntisCredentialsModel(QObject* section, WebUntisCredentialsPort port,
                                                   std::function<void()> onSaved, QObject* parent)
    : QObject(parent)
    , m_section(section)
    , m_port(std::move(port))
    , m_onSaved(std::move(onSaved))
{
}

void WebUntisCredentialsModel::setField(QString& field, const QString& text)
{
    // Writing the same text back, as a two-way binding does, emits nothing. The four fields share
    // one signal, so a change in one makes QML read all four again.
    if (field == text) {
        return;
    }
    field = text;
    Q_EMIT fieldsChanged();
}

void WebUntisCredentialsModel::setServer(const QString& text)
{
    setField(m_server, text);
}

void WebUntisCredentialsModel::setSchool(const QString& text)
{
    setField(m_school, text);
}

void WebUntisCredentialsModel::setUsername(const QString& text)
{
    setField(m_username, text);
}

void WebUntisCredentialsModel::setPassword(const QString& text)
{
    setField(m_password, text);
}

QString WebUntisCredentialsModel::serverHint() const
{
    // With the domain inserted, the hint names the part before „.webuntis.com“.
    return QStringLiteral("Der Teil vor „.") + kUntisDomain + QStringLiteral("“ in deiner WebUntis-Adresse");
}

QString WebUntisCredentialsModel::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

QCoro::Task<void> WebUntisCredentialsModel::load()
{
    const QPointer<WebUntisCredentialsModel> self(this);
    const std::optional<UntisCredentials> stored = co_await m_port.load();
    // Three cases leave the fields as they are: the model was destroyed during the wait, the
    // dialog has closed, or nothing is stored. self is tested first because m_open may be read
    // only on a living model.
    if (!self || !self->m_open || !stored) {
        co_return;
    }
    // The members are set directly, not through the setters, so the four values arrive with a
    // single fieldsChanged.
    self->m_server = stored->server;
    self->m_school = stored->school;
    self->m_username = stored->username;
    self->m_password = stored->password;
    Q_EMIT self->fieldsChanged();
}

void WebUntisCredentialsModel::save(QObject* button, DialogFrameModel* dialog)
{
    // The action runs apart from this call, hence the QPointers in the capture. guarded may return
    // an empty action, which must not be called.
    const DialogHelper::Action action =
        DialogHelper::guarded(button, [self = QPointer(this), dialog = QPointer<DialogFrameModel>(dialog)] {
            return runFor(self, dialog, &WebUntisCredentialsModel::runSave);
        });
    if (action) {
        detach(action(), LogArea::webuntis, QStringLiteral("WebUntis-Zugangsdaten speichern"));
    }
}

void WebUntisCredentialsModel::disconnect(QObject* button, DialogFrameModel* dialog)
{
    const DialogHelper::Action action =
        DialogHelper::guarded(button, [self = QPointer(this), dialog = QPointer<DialogFrameModel>(dialog)] {
            return runFor(self, dialog, &WebUntisCredentialsModel::runDisconnect);
        });
    if (action) {
        detach(action(), LogArea::webuntis, QStringLiteral("WebUntis trennen"));
    }
}

QCoro::Task<void> WebUntisCredentialsModel::runSave(QPointer<DialogFrameModel> dialog)
{
    // The fields are read before the first wait, so typing during the write does not alter what is
    // stored. Input that fromTyped rejects ends here, with the dialog left open.
    const std::optional<UntisCredentialsInput> input =
        UntisCredentialsInput::fromTyped(m_server, m_school, m_username, m_password);
    if (!input) {
        co_return;
    }
    // The dialog and this model may close while the write runs: keep what comes after it.
    const QPointer<QObject> section = m_section;
    const std::function<void()> onSaved = m_onSaved;
    // From here on only locals are used, because this may no longer exist when the write returns.
    const WriteOutcome<> outcome = co_await m_port.save(*input);
    if (!isWriteOk(outcome)) {
        if (shown(section)) {
            handleWriteOutcome(section.data(), outcome, kSaveFailed);
        }
        co_return;
    }
    // The callback runs before the dialog closes, and only if one was given.
    if (shown(section) && onSaved) {
        onSaved();
    }
    // The user may have closed the dialog during the write; the save still counts and the success
    // message below still appears.
    if (dialogStillOpen(dialog)) {
        dialog->close(true);
    }
    if (shown(section)) {
        SnackbarHelper::showSuccess(QStringLiteral("Zugangsdaten gespeichert."));
    }
}

QCoro::Task<void> WebUntisCredentialsModel::runDisconnect(QPointer<DialogFrameModel> dialog)
{
    const QPointer<QObject> section = m_section;
    // Closing the dialog can dispose of this model, so the port and the callback are copied before
    // close() and used from the copies after it.
    const WebUntisCredentialsPort port = m_port;
    const std::function<void()> onSaved = m_onSaved;
    if (dialogStillOpen(dialog)) {
        // Closed first, with an empty result where a save gives true, so that the disconnect
        // dialog opens over the section and not over this dialog.
        dialog->close(QVariant());
    }
    if (shown(section) && port.disconnect) {
        port.disconnect(section.data(), onSaved);
    }
    co_return;
}

QCoro::Task<void> showWebUntisDialog(QObject* section, WebUntisCredentialsPort port, std::function<void()> onSaved)
{
    auto* model = new WebUntisCredentialsModel(section, std::move(port), std::move(onSaved));
    // The dialog disposes of the model on closing, so it may be gone after the wait; markClosed()
    // is for the case that it still exists.
    const QPointer<WebUntisCredentialsModel> guarded(model);
    DialogDescription description;
    description.title = QStringLiteral("WebUntis konfigurieren");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/WebUntisCredentialsContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/WebUntisCredentialsActions.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    // Detached, so the dialog does not wait for the stored credentials: it can open with empty
    // fields that fill later.
    detach(model->load(), LogArea::webuntis, QStringLiteral("WebUntis-Zugangsdaten lesen"));
    co_await DialogHelper::showResponsiveDialog(section, std::move(description));
    if (guarded) {
        guarded->markClosed();
    }
}

}  // namespace sorvantik
