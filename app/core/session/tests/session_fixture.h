#pragma once

#include "app/core/auth/device_lock_store.h"
#include "app/core/providers/core_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/tests/teardown_fixture.h"

namespace sorvantik::test {

// A session key from its Base64, and back, for comparing with what a test knows.
inline SessionKey sessionKeyOf(const QString& base64)
{
    return std::make_shared<const SecretBytes>(SecretBytes::fromBase64(base64));
}
inline QString base64Of(const SessionKey& key)
{
    return key ? QString::fromLatin1(key->bytes().toBase64()) : QString();
}

// The teardown's device with the real session controller in its root container; frames end when
// the test says so.
class SessionTest : public TeardownTest
{
protected:
    void SetUp() override
    {
        resetDeviceLockStore();
        TeardownTest::SetUp();
        buildRoot({});
    }

    void TearDown() override
    {
        TeardownTest::TearDown();
        resetDeviceLockStore();
    }

    void buildRoot(std::vector<Override> extra)
    {
        std::vector<Override> overrides = sessionControllerBindings();
        overrides.push_back(frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)));
        for (Override& override : extra) {
            overrides.push_back(std::move(override));
        }
        TeardownTest::buildRoot(std::move(overrides));
    }

    std::shared_ptr<SessionController> controller() { return root().notifier(sessionControllerProvider); }
    SignInMark signIn(const QString& token = QStringLiteral("eyJ.sitzung.sig"))
    {
        return sorvantik::test::waitFor(teardown()->adoptToken(token));
    }
    // The device lock on and locked, as after the auto-lock.
    void lockDevice() { deviceLockStore().setValue(DeviceLockState{true, false, std::nullopt}); }

    static inline const QString kDek = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    static SessionKey dekKey() { return sessionKeyOf(kDek); }

    std::shared_ptr<FakeFrameScheduler> frames = std::make_shared<FakeFrameScheduler>();
};

}  // namespace sorvantik::test
