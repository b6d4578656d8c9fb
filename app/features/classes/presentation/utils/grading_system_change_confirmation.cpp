/*
 * Decides whether a change of grading systems may go ahead, asking the teacher only when grades
 * are affected. The comparison needing no I/O comes first, then the grade query, and the dialog
 * last.
 */
#include "app/features/classes/presentation/utils/grading_system_change_confirmation.h"

#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/classes/grading_system_change.h"

#include <QPointer>

namespace sorvantik {

QString gradingSystemChangeMessage(int count)
{
    return QString::number(count)
           + QStringLiteral(" Noten wurden im bisherigen System erfasst. Sie behalten ihre Bedeutung und werden "
                            "weiterhin in ihrem System angezeigt – nur neue Einträge nutzen das neue. Der "
                            "Durchschnitt kann sich leicht verschieben, weil beide Skalen zusammengerechnet werden.");
}

// The class and the ids are taken by value, so the coroutine frame owns them across each
// suspension; container is used only before the first co_await.
QCoro::Task<bool> confirmGradingSystemChangeIfNeeded(QObject* context, Container& container,
                                                     SchoolClassEntity schoolClass, QString examSystemId,
                                                     QString participationSystemId)
{
    ClassUpdate update;
    update.examGradingSystem = examSystemId;
    update.participationSystem = participationSystemId;
    if (!gradingSystemChangeRequested(schoolClass, update)) {
        co_return true;
    }
    // The screen can be destroyed while the grades load, so context is held weakly and tested
    // again afterwards.
    const QPointer<QObject> guarded(context);
    const std::shared_ptr<IGradeQueries> grades = container.read(gradeQueriesProvider);
    const QList<GradeEntity> stored = co_await grades->getGradesForClass(schoolClass.id);
    const int valued = valuedGradeCount(stored);
    if (valued == 0) {
        co_return true;
    }
    // Tested only once a question is due: without valued grades the answer is yes even if the
    // screen has gone.
    if (!guarded || !isMounted(guarded.data())) {
        co_return false;
    }
    const bool confirmed =
        co_await DialogHelper::showConfirmDialog(guarded.data(), QStringLiteral("Notensystem ändern?"),
                                                 gradingSystemChangeMessage(valued), QStringLiteral("Ändern"));
    co_return confirmed;
}

}  // namespace sorvantik
