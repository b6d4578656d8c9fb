/*
 * Edits copies of a class's grading systems and weights and saves them together, after a
 * confirmation question where one is needed. The opening function reads region, terminology and
 * commands from the container and wraps the question in a callback, so the dialog object itself
 * does not touch the container. Setters change members and emit one shared signal. A press on save
 * leads to submit, which gathers the values, awaits the callback and only then awaits the write.
 */
#include "app/features/students/presentation/dialogs/class_settings_dialog.h"

#include "app/core/settings/settings_providers.h"
#include "app/features/classes/presentation/utils/grading_system_change_confirmation.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "packages/injection/container.h"

#include <cmath>

namespace sorvantik {

// The later initialisers read m_schoolClass, because the parameter has been moved from; that
// member must stay declared ahead of them. A class without a grading system starts with an empty
// id. The switch for a separate second weighting starts on when the stored oral weights differ: 60
// and 40 turn it on, 60 and 60 leave it off.
ClassSettingsDialog::ClassSettingsDialog(SchoolClassEntity schoolClass, QString country, Terminology terminology,
                                         std::shared_ptr<ClassCommands> commands, ConfirmChange confirmChange,
                                         QObject* opener, QObject* parent)
    : QObject(parent)
    , m_schoolClass(std::move(schoolClass))
    , m_country(std::move(country))
    , m_terminology(std::move(terminology))
    , m_commands(std::move(commands))
    , m_confirmChange(std::move(confirmChange))
    , m_opener(opener)
    , m_examSystemId(m_schoolClass.examGradingSystem ? m_schoolClass.examGradingSystem->id() : QString())
    , m_participationSystemId(m_schoolClass.participationSystem ? m_schoolClass.participationSystem->id() : QString())
    , m_semester1OralWeight(m_schoolClass.semester1OralWeight)
    , m_semester2OralWeight(m_schoolClass.semester2OralWeight)
    , m_semester1Weight(m_schoolClass.semester1Weight)
    , m_differentSecond(m_schoolClass.semester1OralWeight != m_schoolClass.semester2OralWeight)
{
}

namespace {

// The question reads the class's grades in the session the dialog was opened from; once its
// screen is gone, that session may be too, and nothing is asked or saved.
QCoro::Task<bool> askAboutSystemChange(QPointer<QObject> context, Container* session, SchoolClassEntity schoolClass,
                                       QString examSystemId, QString participationSystemId)
{
    // Has to come before session is dereferenced. Returning false makes submit stop just as a
    // declined question does.
    if (!context || !isMounted(context.data())) {
        co_return false;
    }
    co_return co_await confirmGradingSystemChangeIfNeeded(context.data(), *session, std::move(schoolClass),
                                                          std::move(examSystemId), std::move(participationSystemId));
}

}  // namespace

void showClassSettingsDialog(QObject* context, Container& container, SchoolClassEntity schoolClass)
{
    const QPointer<QObject> guard = context;
    // A plain pointer that keeps nothing alive, so it may be used only after the guard has been
    // checked.
    Container* session = &container;
    ClassSettingsDialog::ConfirmChange confirmChange = [guard, session](SchoolClassEntity entity, QString exam,
                                                                        QString participation) {
        // The lambda is not a coroutine itself: it moves its arguments into the parameters of one,
        // where they live in the coroutine frame. A pending question therefore does not depend on
        // the stored callback.
        return askAboutSystemChange(guard, session, std::move(entity), std::move(exam), std::move(participation));
    };
    openStudentsDialog(context, QStringLiteral("Klasseneinstellungen"), "ClassSettings",
                       new ClassSettingsDialog(std::move(schoolClass), container.read(regionSelectionProvider).country,
                                               container.read(terminologyProvider),
                                               container.read(classCommandsProvider), std::move(confirmChange),
                                               context));
}

void ClassSettingsDialog::setExamSystemId(const QString& id)
{
    if (m_examSystemId != id) {
        m_examSystemId = id;
        Q_EMIT changed();
    }
}

void ClassSettingsDialog::setParticipationSystemId(const QString& id)
{
    if (m_participationSystemId != id) {
        m_participationSystemId = id;
        Q_EMIT changed();
    }
}

void ClassSettingsDialog::setSemester1OralWeight(double weight)
{
    m_semester1OralWeight = weight;
    // With the switch off, setting 60 makes both weights 60; with it on and a second weight of 40,
    // the result is 60 and 40.
    if (!m_differentSecond) {
        m_semester2OralWeight = weight;
    }
    Q_EMIT changed();
}

void ClassSettingsDialog::setSemester2OralWeight(double weight)
{
    m_semester2OralWeight = weight;
    Q_EMIT changed();
}

void ClassSettingsDialog::setSemester1Weight(double weight)
{
    m_semester1Weight = weight;
    Q_EMIT changed();
}

void ClassSettingsDialog::setDifferentSecond(bool different)
{
    if (m_differentSecond == different) {
        return;
    }
    m_differentSecond = different;
    // Turning the switch on changes no weight, but turning it off discards the second one: 60 and
    // 40 become 60 and 60.
    if (!different) {
        m_semester2OralWeight = m_semester1OralWeight;
    }
    Q_EMIT changed();
}

QString ClassSettingsDialog::firstOralCaption() const
{
    // Depends on the switch, since a single weighting covers the whole year. With the period
    // "Semester" and the switch on, the caption ends in "(1. Semester)".
    return m_differentSecond ? QStringLiteral("Mündlich / Schriftlich (1. ") + m_terminology.period + u')'
                             : QStringLiteral("Mündlich / Schriftlich (Ganzes Jahr)");
}

QString ClassSettingsDialog::secondOralCaption() const
{
    return QStringLiteral("Mündlich / Schriftlich (2. ") + m_terminology.period + u')';
}

QString ClassSettingsDialog::semesterCaption() const
{
    return QStringLiteral("1. ") + m_terminology.period + QStringLiteral(" / 2. ") + m_terminology.period;
}

void ClassSettingsDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Klasseneinstellungen speichern"));
}

QCoro::Task<void> ClassSettingsDialog::submit(QPointer<DialogFrameModel> dialog)
{
    // The question may outlast this object. self tells whether it still exists, and the local
    // copies carry what the write needs.
    const QPointer<ClassSettingsDialog> self = this;
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<ClassCommands> commands = m_commands;
    const SchoolClassEntity schoolClass = m_schoolClass;
    ClassUpdate update;
    // The bars move in fractions; the class keeps whole percentages.
    update.semester1OralWeight = static_cast<int>(std::trunc(m_semester1OralWeight));
    // Fractions are cut, not rounded: 59.9 is saved as 59.
    update.semester2OralWeight = static_cast<int>(std::trunc(m_semester2OralWeight));
    update.semester1Weight = static_cast<int>(std::trunc(m_semester1Weight));
    update.examGradingSystem = m_examSystemId;
    update.participationSystem = m_participationSystemId;
    // The update is complete before this wait, so the question and the write use the same system
    // ids, and edits made in the meantime do not slip in.
    const bool confirmed = co_await m_confirmChange(schoolClass, m_examSystemId, m_participationSystemId);
    // Checked after the wait: a no, a destroyed object or a closed frame ends here with nothing
    // written.
    if (!confirmed || !self || !dialogStillOpen(dialog)) {
        co_return;
    }
    const WriteOutcome<> outcome = co_await commands->updateClass(schoolClass, update, true);
    // Uses locals only, because the object may also disappear during the write.
    settleDialogWrite(dialog, opener.data(), outcome);
}

}  // namespace sorvantik
