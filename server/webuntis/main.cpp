// sorvantik-webuntis: our stand-in of a school's WebUntis server on 127.0.0.1, for tests and the
// demo school of the run command. Prints {"port":…,"admin_port":…} as its first line.
#include "server/webuntis/stand_in/untis_stand_in.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <iostream>

using namespace sorvantik::server;

namespace {

using Json = nlohmann::ordered_json;

// Fails with a runtime_error that carries the path; main prints it and exits with 1. QFile also
// opens ":/…" resource paths, so the built-in demo school and a file on disk are read the same
// way.
Json readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("nicht lesbar: " + path.toStdString());
    }
    const QByteArray text = file.readAll();
    // The last argument turns the parser's exceptions off: broken or empty text gives a discarded
    // value, which the check below turns into an error naming the file.
    Json json = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded()) {
        throw std::runtime_error("kein JSON: " + path.toStdString());
    }
    return json;
}

// Fifteen bytes from the system's generator make exactly 20 Base64 characters (15 / 3 * 4), drawn
// from letters, digits, "-" and "_".
QString randomPassword()
{
    QByteArray bytes(15, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The demo accounts get passwords of this installation, made at the first start and kept (mode
// 0600) in the data folder: the fixture's own passwords are test values.
void usePasswordsOf(const QString& dataDir, Json& fixture)
{
    if (!QDir().mkpath(dataDir)) {
        throw std::runtime_error("Datenordner nicht anlegbar: " + dataDir.toStdString());
    }
    const QString path = QDir(dataDir).filePath(QStringLiteral("passwords.json"));
    // A missing file starts an empty record, but one that is not JSON stops the start, so
    // passwords already in use are not overwritten. JSON that is no object is replaced, and the
    // accounts then get new passwords.
    Json kept = QFile::exists(path) ? readJson(path) : Json::object();
    if (!kept.is_object()) {
        kept = Json::object();
    }
    bool changed = false;
    for (Json& school : fixture["schools"]) {
        for (Json& account : school["accounts"]) {
            // The key joins school and user, as in "Demo|user1": equal user names in two schools
            // keep separate passwords, and renaming either part gives the account a new one.
            const std::string key = school["name"].get<std::string>() + "|" + account["user"].get<std::string>();
            if (!kept.value(key, Json()).is_string()) {
                kept[key] = randomPassword().toStdString();
                changed = true;
            }
            account["password"] = kept[key];
        }
    }
    // Written only when a password was added. Entries whose account is no longer in the fixture
    // stay in the record, so they apply again when the account comes back.
    if (changed) {
        // The mode is narrowed while the truncated file is still empty; writing first would leave
        // the passwords under the default mode for a moment.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            || file.write(QByteArray::fromStdString(kept.dump(2))) < 0) {
            throw std::runtime_error("nicht schreibbar: " + path.toStdString());
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-webuntis"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("WebUntis-Nachbildung für Tests und die Demoschule"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port auf 127.0.0.1 (0: frei gewählt)"),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("Admin-Listener für Tests einschalten"));
    const QCommandLineOption adminPort(QStringLiteral("admin-port"), QStringLiteral("Port des Admin-Listeners"),
                                       QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption fixture(QStringLiteral("fixture"),
                                     QStringLiteral("Schulen als JSON (Standard: Demoschule)"), QStringLiteral("file"),
                                     QStringLiteral(":/webuntis/demo_school.json"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Eigene Passwörter der Zugänge, beim ersten Start erzeugt und hier aufbewahrt"),
        QStringLiteral("dir"));
    const QCommandLineOption printLogin(
        QStringLiteral("print-login"),
        QStringLiteral("Server, Schule, Benutzer und Passwort der ersten Schule nennen"));
    parser.addOptions({port, admin, adminPort, fixture, dataDir, printLogin});
    // Ends the program itself after --help or on an unknown option, before a file is read or a
    // port opened.
    parser.process(app);

    try {
        Json schools = readJson(parser.value(fixture));
        if (parser.isSet(dataDir)) {
            usePasswordsOf(parser.value(dataDir), schools);
        }
        // toUShort gives 0 for text that is no number up to 65535, so "--port 70000" acts like the
        // default 0.
        StandInOptions options{parser.value(port).toUShort(), parser.isSet(admin), parser.value(adminPort).toUShort(),
                               schools};
        UntisStandIn standIn(std::move(options));
        standIn.start();
        // Read after start(), when the chosen ports are known; admin_port is null while there is
        // no admin listener.
        const Json ports = {{"port", standIn.port()},
                            {"admin_port", standIn.adminPort() ? Json(*standIn.adminPort()) : Json()}};
        // endl flushes, so a parent process reading through a pipe gets the ports at once.
        std::cout << ports.dump() << std::endl;
        const auto& loaded = standIn.rpc().schools();
        // The login goes to stderr, which keeps stdout to the one line of JSON. It is taken from
        // the loaded schools and so shows the password that really applies.
        if (parser.isSet(printLogin) && !loaded.empty() && !loaded.front().accounts().empty()) {
            const UntisSchool& school = loaded.front();
            const UntisAccount& account = school.accounts().front();
            QTextStream(stderr) << "WebUntis-Demoschule – Server: " << school.server() << ", Schule: " << school.name()
                                << ", Benutzer: " << account.user << ", Passwort: " << account.password << Qt::endl;
        }
        return app.exec();
    } catch (const std::exception& error) {
        QTextStream(stderr) << "sorvantik-webuntis: " << error.what() << Qt::endl;
        return 1;
    }
}
