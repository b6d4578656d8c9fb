#include "app/features/account/auth_screen_model.h"

#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/auth/lock_providers.h"
#include "app/features/account/auth_state_text.h"

namespace sorvantik {

AuthScreenModel::AuthScreenModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(authControllerProvider, [this](const AuthState& state) { follow(state); });
    watch(loginProgressProvider, [this](const std::optional<QString>& text) {
        m_progress = text.value_or(QString());
        Q_EMIT changed();
    });
}

void AuthScreenModel::follow(const AuthState& state)
{
    const bool first = !m_seenState;
    // Only an operation this screen saw running brings a result to act on: the value is handed
    // again whenever the screen's scope changes container, and the last sign-in's result stays.
    const bool ranHere = m_loading;
    m_seenState = true;
    m_loading = state.isLoading();
    m_error = authErrorText(state);
    Q_EMIT changed();
    if (first) {
        started();
    }
    if (first || !ranHere || state.isLoading() || state.hasError()) {
        return;
    }
    if (const std::optional<LoginResult>* result = state.valueOrNull(); result && result->has_value()) {
        arrived(**result);
    }
}

void AuthScreenModel::go(const QString& location)
{
    if (Container* root = container()) {
        root->read(navigatorProvider)->go(location);
    }
}

std::shared_ptr<AuthController> AuthScreenModel::controller() const
{
    Container* root = container();
    return root ? root->notifier(authControllerProvider) : nullptr;
}

}  // namespace sorvantik
