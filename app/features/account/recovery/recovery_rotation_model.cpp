/*
 * Replaces the recovery words of an account in three phases: confirm the password, show freshly
 * generated words, have them typed back. proceed() serves the main button and picks the step by
 * m_phase; checkPassword() and activate() are coroutines that wait for the gate service and hold
 * m_busy meanwhile. The new words are kept in m_newWords from the password check on, and
 * activate() hands them to the service once the typed words match. The password stays in its field
 * until then, because the rotation needs it too.
 */
#include "app/features/account/recovery/recovery_rotation_model.h"

#include "app/core/auth/recovery_gate_providers.h"
#include "app/core/auth/recovery_gate_service.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/error_text.h"
#include "app/core/router/router_providers.h"
#include "app/core/utils/mounted.h"
#include "packages/observability/fire_in_session.h"
#include "packages/crypto/secure_memory.h"

#include <QPointer>
#include <QVariantMap>

namespace sorvantik {

RecoveryRotationModel::RecoveryRotationModel(QObject* parent)
    : ViewModel(parent)
{
}

RecoveryRotationModel::~RecoveryRotationModel()
{
    // Leaving the page: what was typed and not handed over goes with it.
    secureWipeIfSole(m_password);
    secureWipeIfSole(m_typed);
}

QString RecoveryRotationModel::phase() const
{
    // The last phase leaves the switch for the return behind it, so every path ends in a value;
    // the three texts below follow the same pattern.
    switch (m_phase) {
    case Phase::auth:
        return QStringLiteral("auth");
    case Phase::show:
        return QStringLiteral("show");
    case Phase::confirm:
        break;
    }
    return QStringLiteral("confirm");
}

QString RecoveryRotationModel::heading() const
{
    switch (m_phase) {
    case Phase::auth:
        return QStringLiteral("Zuerst dein Passwort");
    case Phase::show:
        return QStringLiteral("Deine neuen Wiederherstellungs-Wörter");
    case Phase::confirm:
        break;
    }
    return QStringLiteral("Neue Wörter bestätigen");
}

QString RecoveryRotationModel::text() const
{
    switch (m_phase) {
    case Phase::auth:
        return QStringLiteral(
            "Du bist dabei, NEUE Wiederherstellungs-Wörter zu erzeugen. Die bisherigen 12 Wörter werden "
            "damit ungültig – auch ein gedrucktes Dokument in deiner Mappe. Bestätige zuerst dein "
            "Passwort.");
    case Phase::show:
        return QStringLiteral("Notiere diese 12 Wörter in der richtigen Reihenfolge an einem sicheren Ort. Die "
                              "bisherigen Wörter werden mit der Bestätigung ungültig.");
    case Phase::confirm:
        break;
    }
    return QStringLiteral("Gib die neuen 12 Wörter in der richtigen Reihenfolge ein – erst dann werden sie aktiv.");
}

QString RecoveryRotationModel::primaryLabel() const
{
    switch (m_phase) {
    case Phase::auth:
        return m_busy ? QStringLiteral("Wird geprüft…") : QStringLiteral("Passwort prüfen – weiter");
    case Phase::show:
        return QStringLiteral("Ich habe die Wörter notiert – weiter");
    case Phase::confirm:
        break;
    }
    return m_busy ? QStringLiteral("Wird aktiviert…") : QStringLiteral("Neue Wörter aktivieren");
}

void RecoveryRotationModel::setPassword(const QString& password)
{
    if (password != m_password) {
        m_password = password;
        Q_EMIT passwordChanged();
    }
}

void RecoveryRotationModel::setTyped(const QString& typed)
{
    if (typed != m_typed) {
        m_typed = typed;
        Q_EMIT typedChanged();
    }
}

QVariantList RecoveryRotationModel::tiles() const
{
    QVariantList list;
    // Empty until a password check has succeeded, as only that sets the words.
    if (!m_newWords) {
        return list;
    }
    const QStringList words = m_newWords->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Numbers start at 1: for "a b", index 0 gives "1. " with "a" and index 1 gives "2. " with
        // "b".
        list.append(QVariantMap{{QStringLiteral("number"), QString::number(i + 1) + QStringLiteral(". ")},
                                {QStringLiteral("word"), words[i]}});
    }
    return list;
}

void RecoveryRotationModel::setError(const QString& error)
{
    m_error = error;
    Q_EMIT changed();
}

void RecoveryRotationModel::proceed()
{
    if (m_busy) {
        return;
    }
    // Showing the words needs no service, so that phase moves on at once, while the other two wait
    // for a result in their coroutine.
    switch (m_phase) {
    case Phase::auth:
        detach(checkPassword(), LogArea::recovery, QStringLiteral("Passwort prüfen"));
        break;
    case Phase::show:
        m_error.clear();
        m_phase = Phase::confirm;
        Q_EMIT changed();
        break;
    case Phase::confirm:
        detach(activate(), LogArea::recovery, QStringLiteral("Neue Wörter aktivieren"));
        break;
    }
}

void RecoveryRotationModel::showAgain()
{
    // Going back keeps m_newWords and the typed text, so the same words appear again and the entry
    // can be continued.
    if (!m_busy && m_phase == Phase::confirm) {
        m_error.clear();
        m_phase = Phase::show;
        Q_EMIT changed();
    }
}

void RecoveryRotationModel::cancel()
{
    // Refused while a service call runs, so this button does not close the page under a waiting
    // rotation.
    if (Container* session = container(); session != nullptr && !m_busy) {
        session->read(routerProvider)->pop();
    }
}

QCoro::Task<void> RecoveryRotationModel::checkPassword()
{
    QPointer<RecoveryRotationModel> self(this);
    Container* session = container();
    if (session == nullptr) {
        co_return;
    }
    const std::shared_ptr<RecoveryGateService> gate = session->read(recoveryGateServiceProvider);
    // Set before the wait, since proceed(), showAgain() and cancel() all test it.
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    std::optional<PasswordCheckResult> outcome;
    try {
        // The password is not moved out of its field here: activate() passes it to the rotation
        // later.
        outcome = co_await gate->confirmPassword(m_password);
    } catch (...) {
        // An unexpected failure is shown like a failed check: nothing may stay busy.
        outcome = PasswordCheckFailed{describeError(std::current_exception())};
    }
    // The page may have gone during the wait; then neither the phase nor another member may be
    // touched.
    if (!self || !isMounted(self)) {
        co_return;
    }
    const PasswordCheckResult& result = *outcome;
    if (std::holds_alternative<PasswordOk>(result)) {
        // Each successful check makes new words, so a return to the password phase replaces the
        // earlier ones.
        m_newWords = gate->generateNewWords();
        m_phase = Phase::show;
    } else if (std::holds_alternative<PasswordWrong>(result)) {
        m_error = QStringLiteral("Das Passwort ist nicht korrekt.");
    } else if (const auto* locked = std::get_if<PasswordLocked>(&result)) {
        m_error = RecoveryGateService::recoveryLockText(locked->waitingTime);
    } else {
        m_error = std::get<PasswordCheckFailed>(result).message;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<void> RecoveryRotationModel::activate()
{
    QPointer<RecoveryRotationModel> self(this);
    Container* session = container();
    if (session == nullptr || !m_newWords) {
        co_return;
    }
    // Both sides go through the same normalisation, so only differences that survive it count.
    // This runs before anything is cleared: a typing mistake costs neither the password nor the
    // entered words.
    if (RecoveryGateService::normalize(m_typed) != RecoveryGateService::normalize(*m_newWords)) {
        setError(QStringLiteral("Die Eingabe stimmt nicht mit den neuen Wörtern überein – prüfe die Reihenfolge."));
        co_return;
    }
    const std::shared_ptr<RecoveryGateService> gate = session->read(recoveryGateServiceProvider);
    m_busy = true;
    m_error.clear();
    // The rotation has the password now; its field and the typed words keep no copy.
    const QString password = std::exchange(m_password, QString());
    // The typed words have done their work in the comparison; the service gets m_newWords instead.
    m_typed.clear();
    Q_EMIT passwordChanged();
    Q_EMIT typedChanged();
    Q_EMIT changed();
    std::optional<RecoveryRotationResult> outcome;
    try {
        outcome = co_await gate->confirmRotation(*m_newWords, password);
    } catch (...) {
        // Takes the same path as a reported failure, so the busy flag is reset below.
        outcome = RotationFailed{describeError(std::current_exception())};
    }
    if (!self || !isMounted(self)) {
        co_return;
    }
    const RecoveryRotationResult& result = *outcome;
    if (std::holds_alternative<RotationDone>(result)) {
        SnackbarHelper::showSuccess(QStringLiteral("Neue Wiederherstellungs-Wörter aktiv – die alten sind ungültig."));
        // m_busy stays set on this path, so further button presses do nothing while the page goes.
        self->container()->read(routerProvider)->pop();
        co_return;
    }
    // The password was emptied above, so the flow starts over at the phase that asks for it.
    if (std::holds_alternative<RotationWrongPassword>(result)) {
        m_error = QStringLiteral("Das Passwort ist nicht (mehr) korrekt – bitte erneut.");
        m_phase = Phase::auth;
    } else {
        m_error = std::get<RotationFailed>(result).message;
    }
    m_busy = false;
    Q_EMIT changed();
}

}  // namespace sorvantik
