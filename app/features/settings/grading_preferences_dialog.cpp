/*
 * Shows the default grading systems held in the watched settings rows and stores a new choice
 * through the settings commands. Data runs in a circle: the subscription hands rows to show(),
 * which derives a GradingDefaults and emits rowsChanged, while a choice only starts a write and
 * leaves m_shown alone. The display therefore moves when the rows do, not when the user picks.
 * Write outcomes are reported on the opener, and the session is held weakly, so the dialog does
 * not prolong its life.
 */
#include "app/features/settings/grading_preferences_dialog.h"

#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/text/terminology.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_selection.h"

namespace sorvantik {

namespace {

// Reported over the opening page, and only while the dialog is still shown.
QCoro::Task<void> reportWrite(QPointer<QObject> dialog, QPointer<QObject> opener, QCoro::Task<WriteOutcome<>> write)
{
    // Both pointers are QPointers because the dialog or its opener can be destroyed while this is
    // suspended; they then read as null, and the outcome is dropped without a message.
    const WriteOutcome<> outcome = co_await std::move(write);
    if (dialog && opener && isMounted(opener.data())) {
        handleWriteOutcome(opener.data(), outcome);
    }
}

}  // namespace

GradingDefaults gradingDefaultsOf(const QList<AppSettingEntity>& rows)
{
    const SettingsSnapshot snapshot = SettingsSnapshot::of(rows);
    // The country comes first because the exam word and both normalized systems depend on it.
    const QString country = RegionSelection::fromSnapshot(snapshot).country;
    // Filled by position in the order of the struct's fields; all four are QString, so a swapped
    // pair would still compile.
    return GradingDefaults{
        country,
        Terminology::forCountry(country).exams,
        GradingSystemRegistry::normalizeExamSystem(country, snapshot.read(SettingKeys::defaultExamSystem)),
        GradingSystemRegistry::normalizeParticipationSystem(country,
                                                            snapshot.read(SettingKeys::defaultParticipationSystem)),
    };
}

GradingPreferencesDialogContent::GradingPreferencesDialogContent(QObject* opener,
                                                                 const std::shared_ptr<Container>& session,
                                                                 QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_session(session)
{
    // The callback holds a bare this, so the subscription is kept in a member and ends with the
    // object.
    m_rowsWatch = session->listen(
        settingsStreamProvider,
        [this](const AsyncValue<QList<AppSettingEntity>>*, const AsyncValue<QList<AppSettingEntity>>& rows) {
            show(rows);
        },
        {}, true);
}

void GradingPreferencesDialogContent::show(const AsyncValue<QList<AppSettingEntity>>& rows)
{
    // An error that arrives while a reload is running does not count as failed: the rows still at
    // hand are shown, or the loading phase if there are none.
    if (rows.hasError() && !rows.isLoading()) {
        m_phase = Phase::Failed;
        m_errorText = describeError(rows.error());
    } else if (const QList<AppSettingEntity>* value = rows.valueOrNull()) {
        m_phase = Phase::Ready;
        m_errorText.clear();
        m_shown = gradingDefaultsOf(*value);
    } else {
        m_phase = Phase::Loading;
    }
    Q_EMIT rowsChanged();
}

QString GradingPreferencesDialogContent::infoGlyph() const
{
    return iconText(materialIcon<"info_outline">());
}

void GradingPreferencesDialogContent::chooseExamSystem(const QString& id)
{
    // Locked for the whole call, so the session cannot go away between the check and the read of
    // the commands.
    const std::shared_ptr<Container> session = m_session.lock();
    if (session == nullptr || session->isDisposed() || id.isEmpty()) {
        return;
    }
    // Detached because QML calls this and cannot await it; reportWrite carries the outcome on.
    detach(reportWrite(QPointer<QObject>(this), m_opener,
                       session->read(settingsCommandsProvider)->setDefaultExamSystem(id)),
           LogArea::settings, QStringLiteral("Standard-Bewertungssystem"));
}

void GradingPreferencesDialogContent::chooseParticipationSystem(const QString& id)
{
    const std::shared_ptr<Container> session = m_session.lock();
    if (session == nullptr || session->isDisposed() || id.isEmpty()) {
        return;
    }
    detach(reportWrite(QPointer<QObject>(this), m_opener,
                       session->read(settingsCommandsProvider)->setDefaultParticipationSystem(id)),
           LogArea::settings, QStringLiteral("Standard-Bewertungssystem"));
}

QCoro::Task<void> showGradingPreferencesDialog(QObject* opener, const std::shared_ptr<Container>& session)
{
    auto* model = new GradingPreferencesDialogContent(opener, session);
    DialogDescription description;
    description.title = QStringLiteral("Bewertungssysteme");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/GradingPreferencesContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/DoneAction.qml"));
    description.model = model;
    // The model is created without a parent, so this list ties its end to the closing of the
    // dialog.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(opener, std::move(description));
}

}  // namespace sorvantik
