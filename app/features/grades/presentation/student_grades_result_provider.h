#pragma once

#include "app/core/utils/async_join.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/async/stream.h"
#include "packages/injection/family.h"
#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <QList>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

namespace sorvantik {

// One pupil of a class.
struct StudentOfClassKey
{
    QString classId;
    QString studentId;

    friend bool operator<(const StudentOfClassKey& a, const StudentOfClassKey& b)
    {
        return std::tie(a.classId, a.studentId) < std::tie(b.classId, b.studentId);
    }
};

// The pupil's part of the class's grouped grades and overrides, with the state of the class's
// list. Its listeners hear nothing when only another pupil's rows change.
extern const Family<Provider<AsyncSlice<GradeUIModel>>, StudentOfClassKey> studentGradeSliceProvider;
extern const Family<Provider<AsyncSlice<GradeOverrideEntity>>, StudentOfClassKey> studentOverrideSliceProvider;

// A pupil of a class under a semester filter (0 the whole year, 1 or 2 one semester).
struct StudentResultKey
{
    QString classId;
    int semesterFilter = 0;
    QString studentId;

    friend bool operator<(const StudentResultKey& a, const StudentResultKey& b)
    {
        return std::tie(a.classId, a.semesterFilter, a.studentId) < std::tie(b.classId, b.semesterFilter, b.studentId);
    }
};

// The pupil's computed results. It listens to its inputs instead of watching them: a watched
// provider rebuilds with every change upstream, and the class's grades change with every pupil's
// grade; a listener hears only a changed value, so only the pupil's own slices recompute it.
// Loading (no result) while the assessments, the class or one of the slices has never delivered; a
// failed source is the error, with its cause, never a result computed without it (an override that
// cannot be read must not let the computed total show). A reload keeps the previous result until
// the new one is computed.
class StudentGradesResultNotifier final : public Notifier<AsyncValue<GradeResult>>
{
public:
    explicit StudentGradesResultNotifier(StudentResultKey key);

    AsyncValue<GradeResult> build(Ref& ref) override;

private:
    AsyncValue<GradeResult> compute() const;
    void follow(Ref& ref, std::vector<Subscription>& subscriptions);

    StudentResultKey m_key;
    AsyncSlice<GradeUIModel> m_grades{AsyncGate{.loading = true}, {}};
    AsyncSlice<GradeOverrideEntity> m_overrides{AsyncGate{.loading = true}, {}};
    AsyncValue<QList<AssessmentUIModel>> m_assessments = AsyncValue<QList<AssessmentUIModel>>::loading();
    AsyncValue<SchoolClassUIModel> m_class = AsyncValue<SchoolClassUIModel>::loading();
    std::optional<SchoolYearConfigSet> m_years;
    // A listener's failed rebuild (not an error value of its source).
    std::exception_ptr m_failure;
};

// Discarded, with the slices it listens to, when unwatched.
extern const Family<NotifierProvider<StudentGradesResultNotifier>, StudentResultKey> studentGradesResultProvider;

}  // namespace sorvantik
