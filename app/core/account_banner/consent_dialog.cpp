/*
 * Runs the dialog in which the user consents to new terms or acknowledges a new privacy notice.
 * ConsentDialog::show loads the legal texts first and builds a ConsentDialogModel from them;
 * confirm() then sends the versions of exactly those texts through the access enforcement service.
 * A failure is turned into a sentence by consentFailureOf and shown in the open dialog. Each wait
 * can outlast the opener, the model or the dialog, so these are held by QPointer and checked again
 * afterwards.
 */
#include "app/core/account_banner/consent_dialog.h"

#include "app/core/access/access_providers.h"
#include "app/core/account_banner/open_update.h"
#include "app/core/legal/legal_doc_loader.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/no_answer.h"
#include "app/core/providers/view_model.h"
#include "app/core/result/dialog_write.h"
#include "app/core/result/error_text.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/core/time/calendar_day.h"
#include "packages/observability/fire_in_session.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace sorvantik {

namespace {

const QString kNeedsConnection = QStringLiteral("Die Bestätigung benötigt eine Internetverbindung.");

QVariantMap section(const LegalDoc& doc, bool expanded)
{
    // A version that is not a calendar day is shown as it stands instead of being dropped.
    const std::optional<CalendarDay> day = CalendarDay::tryParse(doc.fassung);
    return QVariantMap{
        {QStringLiteral("title"), doc.titel},
        {QStringLiteral("stand"), QStringLiteral("Stand: ") + (day ? DateHelper::formatDate(*day) : doc.fassung)},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("document"), QVariant::fromValue(doc)},
    };
}

}  // namespace

// Rethrows the exception to sort it by type, so it must not be null. An update is offered for a
// version mismatch unless the app is already ahead of the server, where a newer app would not
// help.
ConsentFailure consentFailureOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ConsentVersionMismatchException& mismatch) {
        return ConsentFailure{ConsentVersionMismatchException::sentenceFor(mismatch.mismatch()),
                              !std::holds_alternative<ConsentClientAhead>(mismatch.mismatch())};
    } catch (...) {
        if (noAnswerReached(failure)) {
            return ConsentFailure{kNeedsConnection, false};
        }
        return ConsentFailure{describeError(failure), false};
    }
}

double consentDocumentsHeight(double windowHeight)
{
    // Takes 45 % of the window within fixed bounds: a height of 800 gives 360, 400 gives 180 and
    // is raised to 200, 1200 gives 540 and is cut to 460.
    return std::clamp(windowHeight * 0.45, 200.0, 460.0);
}

QCoro::Task<void> ConsentDialog::show(ViewModel* opener, ConsentDialogMode mode)
{
    QPointer<ViewModel> guard(opener);
    LegalDoc terms;
    LegalDoc privacy;
    std::exception_ptr loadFailure;
    try {
        // Both texts are loaded in either mode, so a failure of one is enough to end in the notice
        // below.
        terms = co_await loadLegalDoc(LegalDocId::terms);
        privacy = co_await loadLegalDoc(LegalDocId::privacy);
    } catch (...) {
        // Only stored here, because co_await is not allowed inside a catch handler and the notice
        // has to be awaited.
        loadFailure = std::current_exception();
    }
    if (!guard || !isMounted(guard)) {
        co_return;
    }
    if (loadFailure) {
        const QString message =
            QStringLiteral("Die Rechtstexte konnten nicht geladen werden – eine Zustimmung ist so nicht möglich.\n\n")
            + describeError(loadFailure);
        co_await DialogHelper::showBlockingNotice(guard, QStringLiteral("Rechtstexte nicht verfügbar"), message,
                                                  QStringLiteral("Schließen"));
        co_return;
    }
    auto* model = new ConsentDialogModel(guard, mode, std::move(terms), std::move(privacy));
    DialogDescription description;
    description.title = mode == ConsentDialogMode::consent ? QStringLiteral("Aktualisierte Rechtstexte")
                                                           : QStringLiteral("Aktualisierte Datenschutzerklärung");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/AccountBanner/ConsentDialogContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/AccountBanner/ConsentDialogActions.qml"));
    description.model = model;
    // A click beside the dialog must not close it; it ends through its own actions.
    description.options.barrierDismissible = false;
    description.options.isScrollable = false;
    description.options.desktopMaxWidth = 560;
    // Hands the model over to be disposed of with the dialog; nothing here deletes it.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(guard, std::move(description));
}

ConsentDialogModel::ConsentDialogModel(ViewModel* opener, ConsentDialogMode mode, LegalDoc terms, LegalDoc privacy,
                                       QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_mode(mode)
    , m_terms(std::move(terms))
    , m_privacy(std::move(privacy))
{
}

QString ConsentDialogModel::lead() const
{
    return consentMode() ? QStringLiteral("Bitte lies die aktualisierten Dokumente. Bis zur Zustimmung bleibt die "
                                          "App im Nur-Lese-Modus.")
                         : QStringLiteral("Die Datenschutzerklärung wurde aktualisiert – bitte zur Kenntnis nehmen.");
}

QVariantList ConsentDialogModel::documents() const
{
    // Consent lists both documents folded up; an acknowledgement concerns privacy alone and opens
    // it straight away.
    if (consentMode()) {
        return {section(m_terms, false), section(m_privacy, false)};
    }
    return {section(m_privacy, true)};
}

QString ConsentDialogModel::confirmLabel() const
{
    return consentMode() ? QStringLiteral("Zustimmen") : QStringLiteral("Verstanden");
}

QString ConsentDialogModel::confirmHint() const
{
    return consentMode() && !m_accepted && !m_busy ? QStringLiteral("Erst nach Anhaken der Checkbox möglich")
                                                   : QString();
}

void ConsentDialogModel::setAccepted(bool accepted)
{
    // The tick is frozen while a request is running, so it cannot change under a consent already
    // being sent.
    if (m_busy || accepted == m_accepted) {
        return;
    }
    m_accepted = accepted;
    Q_EMIT changed();
}

void ConsentDialogModel::confirm(DialogFrameModel* dialog)
{
    if (!canConfirm()) {
        return;
    }
    detach(run(dialog), LogArea::access, QStringLiteral("Zustimmung"));
}

QCoro::Task<void> ConsentDialogModel::run(QPointer<DialogFrameModel> dialog)
{
    QPointer<ConsentDialogModel> self(this);
    // Set before the first wait, so the dialog shows as busy as soon as confirm() returns.
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<QString> privacyVersion = m_privacy.fassung;
    // Left empty for an acknowledgement, so that no consent to the terms is sent with it.
    const std::optional<QString> termsVersion =
        consentMode() ? std::optional<QString>(m_terms.fassung) : std::optional<QString>();
    std::exception_ptr failure;
    try {
        Container* container = m_opener ? m_opener->container() : nullptr;
        if (container == nullptr) {
            throw StateError(QStringLiteral("Die Ansicht der Zustimmung ist nicht mehr da."));
        }
        const std::shared_ptr<IAccessEnforcement> service = container->read(accessEnforcementProvider);
        co_await service->acceptConsent(privacyVersion, termsVersion);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the model may be touched if it went during the request; the outcome is then
    // dropped.
    if (!self) {
        co_return;
    }
    std::optional<QString> error;
    bool offerUpdate = false;
    if (failure) {
        const ConsentFailure shown = consentFailureOf(failure);
        error = shown.text;
        offerUpdate = shown.offerUpdate;
    }
    settleDialogWriteInPlace(dialog, error, [this, offerUpdate](const QString& text) {
        m_busy = false;
        m_error = text;
        // Only ever switched on here: once an update has been offered, a later failure of another
        // kind does not take the offer back.
        if (offerUpdate) {
            m_offerUpdate = true;
        }
        Q_EMIT changed();
    });
}

void ConsentDialogModel::openUpdate()
{
    if (!m_busy && m_opener) {
        openUpdateFrom(m_opener->container());
    }
}

}  // namespace sorvantik
