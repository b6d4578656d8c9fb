/*
 * Gives export tests a provider session whose storage is the base fixture's database, while
 * preferences, file delivery and time are replaced by test doubles. Tests steer the doubles
 * through the members below, which the session shares by pointer, so changes made after set-up
 * still take effect.
 */
#pragma once

#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/export/export_artifact.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/manual_clock.h"

#include <memory>
#include <vector>

namespace sorvantik::test {

// Classes 5a and 6b (24/25) in a session over the real database and key; deliveries go to a
// fake, and the clock stands at 30.09.2026 07:45:12 local time.
class ExportSessionTest : public StudentStorageTest
{
protected:
    // The base runs first because it supplies the database and encryption that are handed to the
    // overrides, and the clock is set before the container exists.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        clock->setLocal(QDateTime(QDate(2026, 9, 30), QTime(7, 45, 12)));
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
            fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(delivery)),
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        session = std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // The session goes before the base is torn down, since its providers hold the base's
        // database.
        session.reset();
        StudentStorageTest::TearDown();
    }

    // Returns null for a failed build. The pointer leads into the given build and is valid only as
    // long as that build lives, so keep the build in a variable.
    static const ExportArtifact* artifactOf(const ExportBuild& build)
    {
        const auto* built = std::get_if<ExportBuilt>(&build);
        return built != nullptr ? &built->artifact : nullptr;
    }

    // Whether the captured log holds the message in the area export.
    static bool logged(const QString& message)
    {
        // A substring match: the message must follow the area tag directly, but further text may
        // come after it.
        for (const QString& line : LogCapture::lines()) {
            if (line.contains(QStringLiteral("[export] ") + message)) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<FakeFileDelivery> delivery = std::make_shared<FakeFileDelivery>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Container> session;
};

}  // namespace sorvantik::test
