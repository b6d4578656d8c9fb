// sorvantik-server: the account server on 127.0.0.1. Prints {"port":…,"admin_port":…} as its
// first line; `add-account <e-mail>` adds an account whose password comes from stdin;
// `import-holidays <file or folder>` takes an operator's holiday data in place of the shipped data set.
#include "packages/core/app_error.h"
#include "packages/crypto/primitives/secure_random.h"
#include "server/auth/account_setup.h"
#include "server/core/private_file.h"
#include "server/core/server_app.h"
#include "server/holidays/holiday_catalog.h"
#include "server/holidays/open_holidays_folder.h"
#include "server/http/http_failure.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sorvantik;
using namespace sorvantik::server;

namespace {

const QString kLocalEmail = QStringLiteral("lehrkraft@sorvantik.local");
const QString kImportedHolidays = QStringLiteral("holidays.json");
const QString kShippedHolidays = QStringLiteral(":/sorvantik-server/holidays");

// SIGTERM and SIGINT end the event loop, so the server closes its channels (1001) on the way out.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_stopPipe[1], &byte, 1);
}

void stopOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

struct Command
{
    ServerOptions options;
    QString addAccount;      // the e-mail of `add-account`, else empty
    QString importHolidays;  // the file of `import-holidays`, else empty
    bool onboarded = false;
    bool ensureLocalAccount = false;
};

[[noreturn]] void refuseStart(const QString& why)
{
    QTextStream(stderr) << "sorvantik-server: " << why << Qt::endl;
    std::exit(2);
}

qint64 positiveNumber(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value <= 0 || value > std::numeric_limits<int>::max()) {
        refuseStart(QStringLiteral("--%1 braucht eine positive Zahl").arg(option.names().first()));
    }
    return value;
}

quint16 portNumber(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const quint16 value = parser.value(option).toUShort(&ok);
    if (!ok) {
        refuseStart(QStringLiteral("--%1 braucht einen Port von 0 bis 65535").arg(option.names().first()));
    }
    return value;
}

// The command line's options.
struct CommandLineOptions
{
    const QCommandLineOption listen{QStringLiteral("listen"), QStringLiteral("Adresse (Standard 127.0.0.1)"),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1")};
    const QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Port (0: frei gewählt)"),
                                  QStringLiteral("port"), QStringLiteral("0")};
    const QCommandLineOption admin{QStringLiteral("admin"), QStringLiteral("Admin-Listener für Tests einschalten")};
    const QCommandLineOption adminPort{QStringLiteral("admin-port"), QStringLiteral("Port des Admin-Listeners"),
                                       QStringLiteral("port"), QStringLiteral("0")};
    const QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("Datenordner"), QStringLiteral("dir"),
                                     QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                         + QStringLiteral("/sorvantik-server")};
    const QCommandLineOption database{
        QStringLiteral("database"),
        QStringLiteral("Datenbank: sqlite:<Datei> (Standard: server.sqlite im Datenordner) oder "
                       "postgresql://Benutzer@Rechner:Port/Datenbank (Passwort aus PGPASSWORD oder ~/.pgpass; "
                       "auch SORVANTIK_SERVER_DB)"),
        QStringLiteral("address")};
    const QCommandLineOption terms{QStringLiteral("terms-version"), QStringLiteral("Stand der Nutzungsbedingungen"),
                                   QStringLiteral("date")};
    const QCommandLineOption privacy{QStringLiteral("privacy-version"),
                                     QStringLiteral("Stand der Datenschutzerklärung"), QStringLiteral("date")};
    const QCommandLineOption impressum{QStringLiteral("impressum-version"), QStringLiteral("Stand des Impressums"),
                                       QStringLiteral("date")};
    const QCommandLineOption onboarded{QStringLiteral("onboarded"),
                                       QStringLiteral("add-account: Konto gilt als eingerichtet")};
    const QCommandLineOption behindProxy{
        QStringLiteral("behind-tls-proxy"),
        QStringLiteral(
            "Der Server steht hinter einem TLS-Proxy (nötig für --listen außerhalb von 127.0.0.0/8 und ::1)")};
    const QCommandLineOption requestTimeout{QStringLiteral("request-timeout-ms"),
                                            QStringLiteral("Zeit, bis eine Anfrage vollständig sein muss"),
                                            QStringLiteral("ms"), QStringLiteral("30000")};
    const QCommandLineOption idleTimeout{QStringLiteral("idle-timeout-ms"),
                                         QStringLiteral("Zeit, nach der eine Verbindung ohne Anfrage schließt"),
                                         QStringLiteral("ms"), QStringLiteral("60000")};
    const QCommandLineOption maxConnections{
        QStringLiteral("max-connections"),
        QStringLiteral("Gleichzeitige Verbindungen je Listener, WebSockets eingeschlossen (höchstens so viele, wie das "
                       "Limit offener Dateien zulässt)"),
        QStringLiteral("count"), QStringLiteral("1024")};
    const QCommandLineOption sweepInterval{QStringLiteral("sweep-interval-ms"),
                                           QStringLiteral("Abstand, in dem Abgelaufenes gelöscht wird"),
                                           QStringLiteral("ms"), QStringLiteral("600000")};
    const QCommandLineOption ensureLocal{
        QStringLiteral("ensure-local-account"),
        QStringLiteral("Ohne Konten: ein lokales Konto anlegen (Passwort in local-account.txt im Datenordner)")};
};

void describe(QCommandLineParser& parser, const CommandLineOptions& o)
{
    parser.setApplicationDescription(QStringLiteral("Sorvantik-Kontoserver"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("add-account"),
                                 QStringLiteral("add-account <E-Mail>: legt ein Konto an, Passwort von stdin"));
    parser.addPositionalArgument(
        QStringLiteral("import-holidays"),
        QStringLiteral("import-holidays <Ordner|Datei>: ersetzt die Feriendaten des Servers (der Ordner eines "
                       "OpenHolidays-Datenbestands mit de/, at/, ch/ oder JSON mit \"attribution\"); eine "
                       "fehlerhafte Zeile verwirft alles"));
    parser.addOptions({o.listen, o.port, o.admin, o.adminPort, o.dataDir, o.database, o.terms, o.privacy, o.impressum,
                       o.onboarded, o.ensureLocal, o.behindProxy, o.requestTimeout, o.idleTimeout, o.maxConnections,
                       o.sweepInterval});
}

ServerOptions serverOptions(const QCommandLineParser& parser, const CommandLineOptions& o)
{
    ServerOptions options;
    options.address = QHostAddress(parser.value(o.listen));
    if (options.address.isNull()) {
        refuseStart(QStringLiteral("--listen braucht eine IP-Adresse: ") + parser.value(o.listen));
    }
    // Bearer tokens and passwords must not cross a network in the clear.
    if (!options.address.isLoopback() && !parser.isSet(o.behindProxy)) {
        refuseStart(QStringLiteral("--listen %1 liegt außerhalb von 127.0.0.0/8 und ::1: der Server spricht nur "
                                   "unverschlüsseltes HTTP und braucht davor einen TLS-Proxy (dann --behind-tls-proxy)")
                        .arg(parser.value(o.listen)));
    }
    options.limits.trustForwardedFor = parser.isSet(o.behindProxy);
    options.limits.requestTimeout = std::chrono::milliseconds(positiveNumber(parser, o.requestTimeout));
    options.limits.idleTimeout = std::chrono::milliseconds(positiveNumber(parser, o.idleTimeout));
    options.sweepInterval = std::chrono::milliseconds(positiveNumber(parser, o.sweepInterval));
    options.limits.maxConnections = int(std::min<qint64>(positiveNumber(parser, o.maxConnections), 65'536));
    options.port = portNumber(parser, o.port);
    options.admin = parser.isSet(o.admin);
    options.adminPort = portNumber(parser, o.adminPort);
    options.dataDir = parser.value(o.dataDir);
    options.database =
        parser.isSet(o.database) ? parser.value(o.database) : qEnvironmentVariable("SORVANTIK_SERVER_DB");
    if (!options.database.isEmpty() && !options.database.startsWith(QLatin1String("sqlite:"))
        && !options.database.startsWith(QLatin1String("postgresql://"))
        && !options.database.startsWith(QLatin1String("postgres://"))) {
        refuseStart(QStringLiteral("--database braucht sqlite:<Datei> oder postgresql://…"));
    }
    options.config.legal.terms = parser.value(o.terms);
    options.config.legal.privacy = parser.value(o.privacy);
    options.config.legal.impressum = parser.value(o.impressum);
    return options;
}

Command parse(const QCoreApplication& app)
{
    QCommandLineParser parser;
    const CommandLineOptions o;
    describe(parser, o);
    parser.process(app);

    Command command;
    command.options = serverOptions(parser, o);
    command.onboarded = parser.isSet(o.onboarded);
    command.ensureLocalAccount = parser.isSet(o.ensureLocal);
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        if (positional.size() != 2) {
            parser.showHelp(2);
        }
        if (positional[0] == QLatin1String("add-account")) {
            command.addAccount = positional[1];
        } else if (positional[0] == QLatin1String("import-holidays")) {
            command.importHolidays = positional[1];
        } else {
            parser.showHelp(2);
        }
    }
    return command;
}

// Every connection holds a file descriptor, and the rest of the process needs some too (the
// workers' event loops and database connections, the listeners, the database files). The limit of
// open files is raised as far as the connection cap needs, within the hard limit; where it stays
// lower, the cap shrinks, so connections beyond it are refused before the process runs out.
void fitConnectionsToFileLimit(ServerOptions& options)
{
    const rlim_t listeners = options.admin ? 2 : 1;
    const rlim_t reserve = 64 + 8 * rlim_t(options.workers + 2);
    const rlim_t wanted = rlim_t(options.limits.maxConnections) * listeners + reserve;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) {
        return;
    }
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        limit = raised;
    }
    if (limit.rlim_cur >= wanted) {
        return;
    }
    const rlim_t room = limit.rlim_cur > reserve ? (limit.rlim_cur - reserve) / listeners : 0;
    const int cap = int(std::max<rlim_t>(room, 8));
    QTextStream(stderr) << "sorvantik-server: höchstens " << cap << " Verbindungen statt "
                        << options.limits.maxConnections << " (--max-connections): das Limit offener Dateien ist "
                        << qulonglong(limit.rlim_cur) << " (ulimit -n)" << Qt::endl;
    options.limits.maxConnections = cap;
}

QByteArray readHolidayFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw HolidayDataError(QStringLiteral("nicht lesbar: ") + file.errorString());
    }
    // Checked before reading, so a wrong file costs no memory.
    if (file.size() > HolidayCatalog::kMaxFileBytes) {
        throw HolidayDataError(QStringLiteral("größer als %1 MiB").arg(HolidayCatalog::kMaxFileBytes / (1024 * 1024)));
    }
    return file.read(HolidayCatalog::kMaxFileBytes + 1);
}

// The imported set of the data folder, else the data set shipped with the server.
HolidayCatalog startHolidays(const QString& dataDir)
{
    const QString imported = QDir(dataDir).filePath(kImportedHolidays);
    const bool own = QFileInfo::exists(imported);
    try {
        return own ? HolidayCatalog::parse(readHolidayFile(imported)) : OpenHolidaysFolder::read(kShippedHolidays);
    } catch (const HolidayDataError& error) {
        refuseStart(QStringLiteral("Feriendaten %1: %2").arg(own ? imported : kShippedHolidays, error.reason()));
    }
}

// Checks everything first: a bad row refuses it with its file and line, and nothing is stored. A
// folder of the data set is stored converted, in the JSON form the next start reads.
int importHolidays(const QString& file, const QString& dataDir)
{
    HolidayCatalog catalog;
    QByteArray text;
    try {
        if (QFileInfo(file).isDir()) {
            if (!OpenHolidaysFolder::isDataSet(file)) {
                throw HolidayDataError(
                    QStringLiteral("kein OpenHolidays-Datenbestand (erwartet Länderordner wie de/ mit subdivisions.csv "
                                   "und holidays/*.csv)"));
            }
            catalog = OpenHolidaysFolder::read(file);
            text = catalog.toJson();
        } else {
            text = readHolidayFile(file);
            catalog = HolidayCatalog::parse(text);
        }
    } catch (const HolidayDataError& error) {
        QTextStream(stderr) << "sorvantik-server: " << file << ": " << error.reason() << Qt::endl
                            << "Nichts übernommen." << Qt::endl;
        return 1;
    }
    QSaveFile target(QDir(dataDir).filePath(kImportedHolidays));
    if (!QDir().mkpath(dataDir) || !target.open(QIODevice::WriteOnly) || target.write(text) != text.size()
        || !target.commit()) {
        QTextStream(stderr) << "sorvantik-server: " << target.fileName() << ": " << target.errorString() << Qt::endl
                            << "Nichts übernommen." << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Feriendaten übernommen: " << catalog.rowCount() << " Einträge für " << catalog.regionCount()
                        << " Länder und Gebiete. Ein laufender Server liest sie bei "
                        << "seinem nächsten Start." << Qt::endl;
    return 0;
}

QCoro::Task<void> addAccount(ServerApp& server, QString email, QString password, bool onboarded)
{
    auto deriving = accountWithPassword(std::move(email), std::move(password));
    NewAccount account = co_await deriving;
    account.onboarded = onboarded;
    createAccount(server.state(), account);
}

// The first start of the run command: one account so a new user can sign in at once. It is not
// onboarded: its first sign-in goes through the onboarding wizard.
QCoro::Task<void> ensureLocalAccount(ServerApp& server, const QString& dataDir)
{
    if (!server.state().accounts.isEmpty()) {
        co_return;
    }
    const QString password = QString::fromLatin1(
        secureRandomBytes(18).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString file = QDir(dataDir).filePath(QStringLiteral("local-account.txt"));
    writePrivateFile(
        file, (QStringLiteral("E-Mail: ") + kLocalEmail + QStringLiteral("\nPasswort: ") + password + QLatin1Char('\n'))
                  .toUtf8());
    auto adding = addAccount(server, kLocalEmail, password, false);
    co_await adding;
    QTextStream(stderr) << "Lokales Konto angelegt – E-Mail: " << kLocalEmail << ", Passwort: " << password
                        << " (gespeichert in " << file << ")" << Qt::endl;
}

QCoro::Task<void> run(ServerApp& server, Command command)
{
    int code = 0;
    try {
        if (!command.addAccount.isEmpty()) {
            std::string password;
            std::getline(std::cin, password);
            if (password.empty()) {
                throw StateError(QStringLiteral("Kein Passwort auf stdin"));
            }
            auto adding = addAccount(server, command.addAccount, QString::fromStdString(password), command.onboarded);
            co_await adding;
            QTextStream(stdout) << "Konto angelegt: " << command.addAccount.trimmed().toLower() << Qt::endl;
            QCoreApplication::exit(0);
            co_return;
        }
        if (command.ensureLocalAccount) {
            auto ensuring = ensureLocalAccount(server, command.options.dataDir);
            co_await ensuring;
        }
        server.start();
        const nlohmann::ordered_json ports = {{"port", server.port()},
                                              {"admin_port", server.adminPort()
                                                                 ? nlohmann::ordered_json(*server.adminPort())
                                                                 : nlohmann::ordered_json()}};
        std::cout << ports.dump() << std::endl;
        co_return;
    } catch (const HttpFailure& failure) {
        QTextStream(stderr) << "sorvantik-server: " << failure.response().body << Qt::endl;
        code = 1;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "sorvantik-server: " << error.what() << Qt::endl;
        code = 1;
    }
    QCoreApplication::exit(code);
}

}  // namespace

int main(int argc, char* argv[])
{
    // A request's memory is freed as soon as it is answered. With glibc's defaults each such free
    // hands the top of a worker's heap back to the kernel (and SQLite's page cache, emptied by
    // every other connection's commit, does the same), so the next request faults it in again:
    // up to 1 MiB per heap is kept instead (a request's peak; more would keep the --admin request
    // log's churn), and only blocks of 1 MiB and more are mapped apart.
    // The workers share a few heaps instead of one each (each keeps what it once held, and their
    // thread caches take most small blocks without the heap's lock).
    // The heaps keep their freed memory while requests come (faulting it in again costs more than
    // keeping it) and hand it back a second after a burst.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
    ::mallopt(M_ARENA_MAX, 4);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvantik-server"));
    Command command = parse(app);
    command.options.afterBurst = [] { ::malloc_trim(0); };
    if (!command.importHolidays.isEmpty()) {
        return importHolidays(command.importHolidays, command.options.dataDir);
    }
    command.options.holidays = startHolidays(command.options.dataDir);
    stopOnSignals(app);
    fitConnectionsToFileLimit(command.options);
    try {
        ServerApp server(command.options);
        // Started from the loop, so its exit() always reaches a running loop.
        QTimer::singleShot(0, &app, [&] { run(server, command); });
        return app.exec();
    } catch (const std::exception& error) {
        QTextStream(stderr) << "sorvantik-server: " << error.what() << Qt::endl;
        return 1;
    }
}
