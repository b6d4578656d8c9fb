/*
 * Lets the user move one class into another school year. The entry point builds a model from the
 * class and the available years, hands it to the dialog frame with two QML pages and waits until
 * the dialog closes. The model keeps the choice as an index into its list of years. Moving needs a
 * chosen index: the model then starts a guarded coroutine, which writes a class update through the
 * commands object and passes the outcome to the shared dialog-write helper.
 */
#include "app/features/classes/presentation/dialogs/change_class_year_dialog.h"

#include "app/core/result/dialog_write.h"
#include "app/core/school_year/providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/providers.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

// m_choices reads the year from m_class because the parameter has already been moved from. This
// relies on m_class being declared before m_choices in the header, since members are initialised
// in declaration order.
ChangeClassYearModel::ChangeClassYearModel(QObject* context, SchoolClassUIModel schoolClass, QStringList available,
                                           std::shared_ptr<ClassCommands> commands, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_class(std::move(schoolClass))
    , m_choices(changeYearChoices(available, m_class.schoolYear()))
    , m_commands(std::move(commands))
{
}

QString ChangeClassYearModel::message() const
{
    return QStringLiteral("„") + classTitle(m_class.entity)
           + QStringLiteral("“ wird samt Lernenden, Noten, Leistungsnachweisen, Serien und Untis-Kopplung in das "
                            "gewählte Schuljahr verschoben. Für ein neues Jahr mit leeren Noten nimm stattdessen „In "
                            "ein Schuljahr übernehmen“.");
}

void ChangeClassYearModel::setChosenIndex(int index)
{
    // -1 is refused too, so a choice can be replaced but not taken back. An equal index returns
    // early, so changed() stands for a real change.
    if (index < 0 || index >= m_choices.size() || index == m_chosen) {
        return;
    }
    m_chosen = index;
    Q_EMIT changed();
}

void ChangeClassYearModel::move(QObject* button, DialogFrameModel* dialog)
{
    if (m_chosen < 0) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return runMove(frame); }, QStringLiteral("Schuljahr ändern"));
}

QCoro::Task<void> ChangeClassYearModel::runMove(QPointer<DialogFrameModel> dialog)
{
    // Everything needed after the co_await is copied into the coroutine's own frame. The model is
    // disposed with the dialog, so no member may be read once the write resumes.
    const QString year = m_choices.value(m_chosen);
    const QString name = classTitle(m_class.entity);
    const QPointer<QObject> context = m_context;
    const std::shared_ptr<ClassCommands> commands = m_commands;
    ClassUpdate update;
    // The school year is the one field set here; the rest of the update keeps its defaults.
    update.schoolYear = year;
    const WriteOutcome<> outcome = co_await commands->updateClass(m_class.entity, std::move(update));
    settleDialogWrite(dialog, context.data(), outcome, QStringLiteral("Verschieben fehlgeschlagen."), [name, year] {
        SnackbarHelper::showSuccess(QStringLiteral("Klasse „") + name + QStringLiteral("“ nach ") + year
                                    + QStringLiteral(" verschoben."));
    });
}

QCoro::Task<void> ChangeClassYearDialog::show(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    auto* model =
        new ChangeClassYearModel(context, std::move(schoolClass), container.read(availableSchoolYearsProvider),
                                 container.read(classCommandsProvider));
    DialogDescription description;
    description.title = QStringLiteral("Schuljahr ändern");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ChangeClassYearContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ChangeClassYearActions.qml"));
    description.model = model;
    // The model is created without a QObject parent, so this entry is what ties its lifetime to
    // the dialog.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
