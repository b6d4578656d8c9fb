#pragma once

#include "app/core/auth/sign_in/auth_controller.h"
#include "app/core/presentation/root_scoped_view_model.h"

#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The base of the screens that run an operation of the shared sign-in controller: its loading
// state, error text and progress line, and the result that arrives while the screen is shown.
class AuthScreenModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)

public:
    explicit AuthScreenModel(QObject* parent = nullptr);

    QString errorText() const { return m_error; }
    bool loading() const { return m_loading; }
    QString progressText() const { return m_progress; }

Q_SIGNALS:
    void changed();

protected:
    // A result that arrived while the screen is shown (not the one it found at its start).
    virtual void arrived(LoginResult result) = 0;
    // Once the screen's container is there.
    virtual void started() {}
    void go(const QString& location);
    std::shared_ptr<AuthController> controller() const;

private:
    void follow(const AuthState& state);

    QString m_error;
    bool m_loading = false;
    QString m_progress;
    bool m_seenState = false;
};

}  // namespace sorvantik
