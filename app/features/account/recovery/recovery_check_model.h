/*
 * Declares the page that has the user prove they kept their recovery words. The properties that
 * can change share the one signal changed(), so each emit makes QML read them again together; the
 * fixed labels are CONSTANT and need no signal. The check itself is a coroutine behind check(),
 * and busy() tells the view that it runs.
 */
#pragma once

#include "app/core/auth/recovery_gate_results.h"
#include "app/core/presentation/root_scoped_view_model.h"

#include <QCoroTask>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The error a check shows, or none when the words were verified.
std::optional<QString> recoveryCheckError(const RecoveryCheckResult& result);

// "/recovery-check": asks once per account for the twelve words.
class RecoveryCheckModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString wordsLabel READ wordsLabel CONSTANT)
    Q_PROPERTY(QString lostLabel READ lostLabel CONSTANT)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(QString manageLabel READ manageLabel CONSTANT)
    Q_PROPERTY(QString logoutLabel READ logoutLabel CONSTANT)
    Q_PROPERTY(QString words READ words WRITE setWords NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString checkLabel READ checkLabel NOTIFY changed)
    Q_PROPERTY(bool helpShown READ helpShown NOTIFY changed)

public:
    explicit RecoveryCheckModel(QObject* parent = nullptr);
    ~RecoveryCheckModel() override;

    QString barTitle() const { return QStringLiteral("Wiederherstellungs-Wörter"); }
    QString heading() const { return QStringLiteral("Einmalige Prüfung"); }
    QString text() const;
    QString wordsLabel() const { return QStringLiteral("12 Wörter, durch Leerzeichen getrennt"); }
    QString lostLabel() const { return QStringLiteral("Wörter verloren?"); }
    QString helpText() const;
    QString manageLabel() const;
    QString logoutLabel() const { return QStringLiteral("Abmelden – anderes Konto verwenden"); }
    QString words() const { return m_words; }
    void setWords(const QString& words);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    // Depends on the busy flag alone, so the button text turns back by itself once the changed()
    // that ends a check is emitted.
    QString checkLabel() const { return m_busy ? QStringLiteral("Wird geprüft…") : QStringLiteral("Wörter prüfen"); }
    bool helpShown() const { return m_helpShown; }

    // Does nothing while a check runs.
    Q_INVOKABLE void check();
    Q_INVOKABLE void toggleHelp();
    // Usable while a check runs.
    Q_INVOKABLE void openAccountPage();
    // Ignored while a check runs, so a sign-out does not start under a waiting check.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void changed();

private:
    // Started only through check(), which holds the busy test; run() itself does not look at the
    // flag.
    QCoro::Task<void> run();

    // Empty from the moment a check starts: run() moves the text out.
    QString m_words;
    bool m_busy = false;
    QString m_error;
    bool m_helpShown = false;
};

}  // namespace sorvantik
