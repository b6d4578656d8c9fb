/*
 * Reads and stores the bounds of school years through the repository and passes preview requests
 * on. Reading comes in two forms: the raw rows, and a validated set that also depends on the
 * country in the settings. Writing checks the bounds against the label first.
 */
#include "packages/school_year/src/school_year_bounds_service.h"

#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/core/app_error.h"

namespace sorvantik {

// Each call holds its collaborators itself: a call may outlive this object.

SchoolYearBoundsService::SchoolYearBoundsService(std::shared_ptr<ISchoolYearRepository> repository,
                                                 std::shared_ptr<ISemesterShiftPreview> shiftPreview,
                                                 std::shared_ptr<ISettingsRepository> settings)
    : m_repository(std::move(repository))
    , m_shiftPreview(std::move(shiftPreview))
    , m_settings(std::move(settings))
{
}

QCoro::Task<SchoolYearConfigSet> SchoolYearBoundsService::readConfigSet()
{
    const std::shared_ptr<ISchoolYearRepository> repository = m_repository;
    const std::shared_ptr<ISettingsRepository> settings = m_settings;
    auto readRows = repository->getAll();
    const QMap<QString, SchoolYearConfig> rows = co_await readRows;
    auto readSettings = settings->getSettings();
    const QList<AppSettingEntity> settingRows = co_await readSettings;
    // Validation keeps rows that do not fit their label out of use and lists them as rejected;
    // such a year then falls back to the country's default bounds.
    co_return SchoolYearConfigSet::validated(rows, SettingsSnapshot::of(settingRows).read(SettingKeys::country));
}

QCoro::Task<QMap<QString, SchoolYearConfig>> SchoolYearBoundsService::readStoredBounds()
{
    const std::shared_ptr<ISchoolYearRepository> repository = m_repository;
    auto read = repository->getAll();
    // Rows come back as stored, including those that readConfigSet would reject.
    co_return co_await read;
}

QCoro::Task<SemesterShiftReport>
SchoolYearBoundsService::previewSemesterShift(QString label, SchoolYearConfig oldConfig, SchoolYearConfig newConfig)
{
    const std::shared_ptr<ISemesterShiftPreview> preview = m_shiftPreview;
    // Only counts: the new bounds are stored by a separate call to applyBoundsChange.
    auto counting = preview->preview(label, oldConfig, newConfig);
    co_return co_await counting;
}

QCoro::Task<void> SchoolYearBoundsService::applyBoundsChange(QString label, SchoolYearConfig config)
{
    const std::shared_ptr<ISchoolYearRepository> repository = m_repository;
    // Must come before the upsert, so that a refused change leaves the old row in place. For
    // 24/25, a last day of 31 Jan 2025 is refused and 1 Feb 2025 is accepted.
    if (!config.fitsLabel(label)) {
        throw ArgumentError(QStringLiteral("Grenzen passen nicht zu ") + label
                            + QStringLiteral(": Beginn gehört ins Schuljahr, Ende ins Folgejahr."));
    }
    auto storing = repository->upsert(label, config);
    co_await storing;
}

}  // namespace sorvantik
