/*
 * Keeps the settings group on data retention in step with the open session. The constructor
 * watches the session container; `followSession` drops what belonged to the former one and listens
 * to mode, announcement and trace in the new one. Each callback stores its value and emits
 * `stateChanged`, the one signal behind all changing properties, whose getters then build their
 * texts from the stored optionals. `openChoice` starts the choice dialog with the current mode.
 */
#include "app/features/settings/retention/retention_section_model.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/retention/retention_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/features/settings/retention/retention_choice_dialog.h"
#include "app/features/settings/retention/retention_texts.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

RetentionSectionModel::RetentionSectionModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

QString RetentionSectionModel::modeSubtitle() const
{
    // Empty until the session has delivered a mode.
    return m_mode ? retentionModeLabel(*m_mode) : QString();
}

bool RetentionSectionModel::announced() const
{
    // The mode is tested before it is dereferenced. With AskAfterYears or NeverDelete a stored
    // announcement stays hidden.
    return m_mode && std::holds_alternative<AutoAfterYears>(*m_mode) && m_announcement.has_value();
}

QString RetentionSectionModel::announcedSubtitle() const
{
    return m_announcement ? QStringLiteral("ab ") + DateHelper::formatDate(m_announcement->dueAt) : QString();
}

QString RetentionSectionModel::traceSubtitle() const
{
    return m_trace ? retentionTraceLabel(*m_trace) : QString();
}

QString RetentionSectionModel::modeGlyph() const
{
    return iconText(materialIcon<"auto_delete">());
}

QString RetentionSectionModel::announcedGlyph() const
{
    return iconText(materialIcon<"schedule">());
}

QString RetentionSectionModel::traceGlyph() const
{
    return iconText(materialIcon<"history">());
}

QString RetentionSectionModel::arrowGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

void RetentionSectionModel::followSession(const std::shared_ptr<Container>& session)
{
    // The same container reported again keeps its subscriptions and values.
    if (session == m_session) {
        return;
    }
    m_session = session;
    // Subscriptions and values of the former session are cleared before the new listeners are
    // added. Resetting later could wipe a value that a callback had stored in the meantime, and
    // skipping it would show one session's data in another.
    m_modeWatch = Subscription();
    m_announcementWatch = Subscription();
    m_traceWatch = Subscription();
    m_mode.reset();
    m_announcement.reset();
    m_trace.reset();
    if (session != nullptr && !session->isDisposed()) {
        m_modeWatch = session->listen(
            retentionModeProvider,
            [this](const RetentionMode*, const RetentionMode& mode) {
                m_mode = mode;
                Q_EMIT stateChanged();
            },
            {}, true);
        m_announcementWatch = session->listen(
            retentionAnnouncementProvider,
            [this](const std::optional<RetentionAnnouncement>*, const std::optional<RetentionAnnouncement>& value) {
                m_announcement = value;
                Q_EMIT stateChanged();
            },
            {}, true);
        m_traceWatch = session->listen(
            retentionTraceProvider,
            [this](const std::optional<RetentionTrace>*, const std::optional<RetentionTrace>& value) {
                m_trace = value;
                Q_EMIT stateChanged();
            },
            {}, true);
    }
    // Also needed when no session is open: the rows then have to be read again to become empty.
    Q_EMIT stateChanged();
}

void RetentionSectionModel::openChoice()
{
    // The dialog needs both a mode to start from and a live container, so the call does nothing
    // before the first mode has arrived or once the session is closed.
    if (!m_mode || m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(showRetentionChoice(this, *m_session, *m_mode), LogArea::retention, QStringLiteral("Aufbewahrung wählen"));
}

}  // namespace sorvantik
