/*
 * Applies the rules for class writes and passes on what holds to the repositories. Reads and
 * simple writes are forwarded as they are; the others first await what they need, such as grades,
 * settings or existing course links, and throw a StateError before the write if a rule is broken.
 * The checks on a class use the entity the caller passes in, not a freshly loaded one. In the
 * coroutine methods an error surfaces when the returned task is awaited.
 */
#include "packages/class_register/classes/class_service.h"

#include "packages/class_register/classes/grading_system_change.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/core/app_error.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace sorvantik {

namespace {

bool sameCourse(const WebUntisMappingEntity& link, const ExternalClassRef& ref)
{
    return link.untisClassId == ref.untisClassId && link.untisSubjectId == ref.untisSubjectId;
}

// A class has at most one main link: a course becomes primary unless another course of the
// class already is. Linking a course again keeps its own flag.
bool becomesPrimary(const QList<WebUntisMappingEntity>& classLinks, const ExternalClassRef& ref)
{
    // With course A as main link, B gets false and A itself gets true; a class without links gives
    // true.
    return std::none_of(classLinks.begin(), classLinks.end(),
                        [&](const WebUntisMappingEntity& link) { return link.isPrimary && !sameCourse(link, ref); });
}

}  // namespace

ClassService::ClassService(std::shared_ptr<IClassRepository> classes, std::shared_ptr<ISettingsRepository> settings,
                           std::shared_ptr<IGradeRepository> grades,
                           std::shared_ptr<IWebUntisMappingRepository> mappings)
    : m_classes(std::move(classes))
    , m_settings(std::move(settings))
    , m_grades(std::move(grades))
    , m_mappings(std::move(mappings))
{
}

Stream<QList<SchoolClassEntity>> ClassService::watchClasses()
{
    return m_classes->watchClasses();
}

Stream<SchoolClassEntity> ClassService::watchClass(QString classId)
{
    return m_classes->watchClass(std::move(classId));
}

QCoro::Task<QList<SchoolClassEntity>> ClassService::getClasses()
{
    return m_classes->getClasses();
}

QCoro::Task<ClassCreationDefaults> ClassService::getClassCreationDefaults()
{
    const SettingsSnapshot settings = SettingsSnapshot::of(co_await m_settings->getSettings());
    // Both grading systems are normalised against this same country, so the defaults fit together.
    const QString country = settings.read(SettingKeys::country);
    co_return ClassCreationDefaults{
        country,
        GradingSystemRegistry::normalizeExamSystem(country, settings.read(SettingKeys::defaultExamSystem)),
        GradingSystemRegistry::normalizeParticipationSystem(country,
                                                            settings.read(SettingKeys::defaultParticipationSystem)),
    };
}

QCoro::Task<> ClassService::addClass(ClassDraft draft)
{
    return m_classes->addClass(std::move(draft));
}

QCoro::Task<> ClassService::updateClass(SchoolClassEntity schoolClass, ClassUpdate update,
                                        bool confirmedGradingSystemChange)
{
    // Grades are loaded just for an unconfirmed change of system; other updates skip that read.
    if (gradingSystemChangeRequested(schoolClass, update) && !confirmedGradingSystemChange) {
        // The id is copied, not moved, because schoolClass is still needed for the write below.
        const int valued = co_await countValuedGrades(schoolClass.id);
        // A class whose grades all lack a value may switch systems without confirmation.
        if (valued > 0) {
            throw StateError(QStringLiteral("Notensystem-Wechsel bei %1 bewerteten Noten erfordert eine "
                                            "informierte Bestätigung (confirmedGradingSystemChange).")
                                 .arg(valued));
        }
    }
    co_await m_classes->updateClass(std::move(schoolClass), std::move(update));
}

QCoro::Task<int> ClassService::countValuedGrades(QString classId)
{
    const QList<GradeEntity> grades = co_await m_grades->getGradesForClass(std::move(classId));
    co_return valuedGradeCount(grades);
}

QCoro::Task<> ClassService::setRoomSize(QString classId, QString roomSize)
{
    return m_classes->updateRoomSize(std::move(classId), std::move(roomSize));
}

QCoro::Task<> ClassService::importClassesWithMappings(QString schoolYear, ClassImportMap choices)
{
    // New classes take their grading systems from these defaults, so they are fetched before the
    // choices are sorted.
    const ClassCreationDefaults defaults = co_await getClassCreationDefaults();
    QList<ClassImportEntry> classesToCreate;
    QList<ClassImportLink> links;
    // The links each class has, including those this import is about to make.
    QHash<QString, QList<WebUntisMappingEntity>> linksOfClass;
    for (const auto& [entry, target] : choices) {
        if (std::holds_alternative<CreateAsNew>(target)) {
            classesToCreate.append(entry);
            continue;
        }
        const auto* existing = std::get_if<MapToExisting>(&target);
        // What remains is SkipImport, which leaves no trace in either list.
        if (!existing) {
            continue;
        }
        // Loads the stored links once per class; a second load would replace the list and lose the
        // links added below.
        if (!linksOfClass.contains(existing->classId)) {
            linksOfClass.insert(existing->classId, co_await m_mappings->getMappingsForClass(existing->classId));
        }
        // Taken after the await and used before the next insert, since a growing QHash may move
        // its values and leave the reference dangling.
        QList<WebUntisMappingEntity>& classLinks = linksOfClass[existing->classId];
        const bool primary = becomesPrimary(classLinks, entry.ref);
        // Recorded so that later courses of this import see it. If a class without links is chosen
        // for courses A and B, A becomes primary and B, finding A, does not.
        classLinks.append(
            WebUntisMappingEntity{{}, existing->classId, entry.ref.untisClassId, entry.ref.untisSubjectId, primary});
        links.append(ClassImportLink{existing->classId, entry.ref, primary});
    }
    // Everything goes to the repository in one call, even if both lists are empty.
    co_await m_classes->importClassesWithMappings(std::move(schoolYear), defaults.examSystem,
                                                  defaults.participationSystem, std::move(classesToCreate),
                                                  std::move(links));
}

QCoro::Task<> ClassService::linkExternalClass(QString classId, ExternalClassRef ref)
{
    // 0 is the default of both ids and means that none was set; one missing id is enough to
    // refuse, as a course needs class and subject.
    if (ref.untisClassId == 0 || ref.untisSubjectId == 0) {
        throw StateError(QStringLiteral("Dieser Eintrag trägt keine WebUntis-Kennung."));
    }
    // classId is copied here because the next call moves it away.
    const bool primary = becomesPrimary(co_await m_mappings->getMappingsForClass(classId), ref);
    co_await m_mappings->addWebUntisMapping(std::move(classId), ref.untisClassId, ref.untisSubjectId, primary);
}

QCoro::Task<> ClassService::mergeClasses(SchoolClassEntity source, SchoolClassEntity target)
{
    if (source.id == target.id) {
        throw StateError(QStringLiteral("Eine Klasse kann nicht mit sich selbst verschmolzen werden."));
    }
    if (source.schoolYear != target.schoolYear) {
        throw StateError(QStringLiteral("Nur Klassen desselben Schuljahres können verschmolzen werden."));
    }
    // Both systems must match, by id. The pointers are dereferenced unchecked, so each entity must
    // carry its two systems.
    if (source.examGradingSystem->id() != target.examGradingSystem->id()
        || source.participationSystem->id() != target.participationSystem->id()) {
        throw StateError(
            QStringLiteral("Klassen mit unterschiedlichen Notensystemen können nicht verschmolzen werden."));
    }
    co_await m_classes->mergeClasses(std::move(source), std::move(target));
}

QCoro::Task<PromotionReceipt> ClassService::promoteClasses(PromotionPlan plan)
{
    return m_classes->promoteClasses(std::move(plan));
}

QCoro::Task<> ClassService::deleteClassWithAllData(SchoolClassEntity schoolClass)
{
    return m_classes->deleteClassWithAllData(std::move(schoolClass));
}

}  // namespace sorvantik
