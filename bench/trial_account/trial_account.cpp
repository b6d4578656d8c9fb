// Gives an installation of the run command a class to try the app with, as a teacher's would look
// after a school year: 35 pupils, 60 assessments with a grade each, and a year of daily
// participation grades. Stop the app first (it holds its data folder), then, with the app's HOME
// and XDG folders:
//   build-bench/bench/trial_account/bench_trial_account http://127.0.0.1:<port> <e-mail> <password>
// It signs in as the app does to unwrap the account's data key, and encrypts every field under it.
// The class is local only (nothing waits to be sent), so a sync does not carry it to the server.
#include "realistic_account.h"

#include "app/core/security/key_management_service.h"
#include "tests/support/account_server.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

namespace sorvantik {
namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

int run(const QUrl& server, const QString& email, const QString& password)
{
    const QUrl saltUrl = server.resolved(QUrl(QStringLiteral("/auth/salts?email=") + QUrl::toPercentEncoding(email)));
    const test::HttpResult salt = test::httpRequest("GET", saltUrl);
    if (salt.status != 200 || !salt.json().contains("salt")) {
        return fail("Kein Salz für diese E-Mail: läuft der Kontoserver?");
    }
    const KeyManagementService keys(KeyManagementService::standardParams());
    const LoginKeys login = test::waitFor(keys.deriveLoginKeys(password, QString::fromStdString(salt.json()["salt"])));
    const QByteArray form = "username=" + QUrl::toPercentEncoding(email)
                            + "&password=" + QUrl::toPercentEncoding(login.authKey) + "&client_id=trial-account";
    const test::HttpResult answer = test::httpRequest("POST", server.resolved(QUrl(QStringLiteral("/auth/login"))),
                                                      form, {{"Content-Type", "application/x-www-form-urlencoded"}});
    if (answer.status != 200 || !answer.json()["encrypted_dek_password"].is_string()) {
        return fail("Anmeldung abgelehnt, oder das Konto hat noch keinen Schlüssel (erst in der App anmelden).");
    }
    const QByteArray dek = keys.decryptDEK(QString::fromStdString(answer.json()["encrypted_dek_password"]), login.kek);
    const bench::RealisticAccountCounts counts = bench::fillRealisticAccount(
        dek, {.classes = 1, .pupilsPerClass = 35, .assessmentsPerClass = 60, .dailyEntryDays = 365});
    std::printf("%d Klasse, %d Lernende, %d Noten angelegt\n", counts.classes, counts.pupils, counts.grades);
    return 0;
}

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The app's own data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvantik"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvantik"));
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: %s <Kontoserver-Adresse> <E-Mail> <Passwort>\n", argv[0]);
        return 2;
    }
    return sorvantik::run(QUrl(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]),
                          QString::fromLocal8Bit(argv[3]));
}
