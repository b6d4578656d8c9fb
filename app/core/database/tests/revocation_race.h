#pragma once

#include "app/core/database/app_database.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_decryptor.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <exception>

namespace sorvantik::test {

// The session's key goes while the worker decodes a watch of encrypted rows. Twelve rounds, each
// with a repository over a decryptor of its own (`make`): once the watch (`watch`) delivered its
// list of `fullSize` rows, `touch` makes it read again and the key goes `stepNs` later each round,
// mid-run or between. No list and no error arrives after the revocation, a whole read (`read`)
// fails, and nothing opened stays in the cache.
template<typename Make, typename Watch, typename Read, typename Touch>
void expectNothingAfterRevocation(AppDatabase& db, const DataEncryptionService& encryption, qsizetype fullSize,
                                  Make make, Watch watch, Read read, Touch touch, qint64 stepNs)
{
    for (int round = 0; round < 12; ++round) {
        const auto decryptor = std::make_shared<FieldDecryptor>(encryption);
        const auto repository = make(decryptor);
        bool revoked = false;
        int lists = 0;
        int late = 0;
        const Subscription watching = watch(*repository)
                                          .listen(
                                              [&](const auto& list) {
                                                  late += revoked ? 1 : 0;
                                                  lists += list.size() == fullSize ? 1 : 0;
                                              },
                                              [&](std::exception_ptr) { late += revoked ? 1 : 0; });
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return lists == 1; })) << "round " << round;
        auto touching = touch();
        QElapsedTimer clock;
        clock.start();
        while (clock.nsecsElapsed() < round * stepNs) {
            QCoreApplication::processEvents();
        }
        decryptor->revoke();
        revoked = true;
        sorvantik::test::waitFor(std::move(touching));
        sorvantik::test::waitFor(touch());
        sorvantik::test::waitFor(db.select(QStringLiteral("SELECT 1")));
        QCoreApplication::processEvents();
        EXPECT_EQ(late, 0) << "round " << round;
        EXPECT_EQ(decryptor->cachedCount(), 0);
        EXPECT_THROW(sorvantik::test::waitFor(read(*repository)), StateError);
    }
}

}  // namespace sorvantik::test
