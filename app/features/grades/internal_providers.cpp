/*
 * Assembles the class-register capability from the session's repositories and offers its
 * semester-shift preview as a provider of its own. The repositories come partly from this feature
 * and partly from the core providers.
 */
#include "app/features/grades/internal_providers.h"

#include "app/core/providers/repository_providers.h"
#include "app/features/grades/data_providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<KlassenbuchCapability>>
    klassenbuchCapabilityProvider(QStringLiteral("klassenbuchCapabilityProvider"), [](Ref& ref) {
        // The bundle is filled completely before the build. Each repository is fetched with watch
        // and not merely read, since that is what rebuilds the capability when one of them is
        // replaced; a new repository needs the same.
        KlassenbuchRepositories repositories;
        repositories.classes = ref.watch(classRepositoryProvider);
        repositories.webUntisMappings = ref.watch(webUntisMappingRepositoryProvider);
        repositories.checklists = ref.watch(checklistRepositoryProvider);
        repositories.settings = ref.watch(settingsRepositoryProvider);
        repositories.grades = ref.watch(gradeRepositoryProvider);
        repositories.assessments = ref.watch(assessmentRepositoryProvider);
        repositories.gradeOverrides = ref.watch(gradeOverrideRepositoryProvider);
        repositories.dailyEntries = ref.watch(dailyEntryRepositoryProvider);
        repositories.students = ref.watch(studentRepositoryProvider);
        repositories.studentEvents = ref.watch(studentEventRepositoryProvider);
        repositories.dailyStudentStatuses = ref.watch(dailyStudentStatusRepositoryProvider);
        repositories.roomElements = ref.watch(roomElementRepositoryProvider);
        return std::make_shared<KlassenbuchCapability>(buildKlassenbuchCapability(repositories));
    });

// Hands out the capability's own preview object instead of making a second one, so it changes
// together with the capability.
const Provider<std::shared_ptr<ISemesterShiftPreview>>
    semesterShiftPreviewServiceProvider(QStringLiteral("semesterShiftPreviewServiceProvider"), [](Ref& ref) {
        return ref.watch(klassenbuchCapabilityProvider)->semesterShiftPreview;
    });

}  // namespace sorvantik
