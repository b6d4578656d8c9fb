#include "app/core/network/sync_api.h"
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "app/core/services/sync/tests/sync_server_fixture.h"
#include "app/core/services/sync/tests/sync_test_rows.h"

#include <gtest/gtest.h>

#include "packages/sync/clock/parsed_hlc.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

// The device's exchange with the server; a step can act while a request is on its way.
class InFlightGateway final : public SyncGateway
{
public:
    explicit InFlightGateway(std::shared_ptr<SyncGateway> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<SyncPushOutcome> push(SyncRequest request) override
    {
        auto sending = m_inner->push(std::move(request));
        if (auto action = std::exchange(whileSent, nullptr)) {
            action();
        }
        co_return co_await std::move(sending);
    }

    // Runs once, right after the next request has gone out.
    std::function<void()> whileSent;

private:
    std::shared_ptr<SyncGateway> m_inner;
};

// Every field value the schedule writes names its writer: "enc:<device>/<n>".
const QRegularExpression kWriterMark(QStringLiteral("^enc:(\\d+)/"));

// Property: whatever a seeded random schedule of edits, deletes, offline periods, lost answers
// and racing pushes does to 2–5 devices of one account, once the faults are off and every device
// has synchronised until nothing changes, all devices hold the same rows in every synchronised
// table, the server holds the same records, and no outbox row or import debt is left. Each field
// value names the device that wrote it, and the server's clock of that field must name the same
// device: a lost local edit that the device then pushes back as its own converges too, but not this.
// SORVANTIK_CONVERGENCE_SEED repeats one run; SORVANTIK_CONVERGENCE_RUNS runs that many seeds.
class SyncConvergenceTest : public test::SyncServerTest, public ::testing::WithParamInterface<int>
{
protected:
    struct Device
    {
        std::unique_ptr<test::AccountClient> client;
        std::unique_ptr<test::SyncTestDevice> engine;
        std::shared_ptr<InFlightGateway> gateway;
    };

    void TearDown() override
    {
        disposeDevices();
        SyncAdapterTest::TearDown();
    }

    void disposeDevices()
    {
        for (Device& device : m_devices) {
            device.engine->engine->dispose();
        }
        m_devices.clear();
    }

    void startDevices(int count, quint64 seed)
    {
        for (int i = 0; i < count; ++i) {
            const QString clientId = QStringLiteral("0%1%1%1%1%1%1%1-1c1c-4d2d-8e3e-4f4f4f4f4f4f").arg(i);
            Device device;
            device.client = std::make_unique<test::AccountClient>(server());
            device.client->signIn(test::kTeacherEmail, test::kTeacherPassword, clientId);
            auto database = std::shared_ptr<AppDatabase>(
                &detachedDatabase(pathIn(QStringLiteral("lauf-%1-geraet-%2.sqlite").arg(seed).arg(i))),
                [](AppDatabase*) {});
            device.engine = std::make_unique<test::SyncTestDevice>(database, clientId, m_encryption);
            device.gateway = std::make_shared<InFlightGateway>(
                std::make_shared<ApiSyncGateway>(std::make_shared<SyncApi>(device.client->client)));
            device.engine->start(device.gateway);
            m_devices.push_back(std::move(device));
        }
    }

    QStringList idsOn(int device, const QString& table, const QString& key = QStringLiteral("id")) const
    {
        QStringList found;
        for (const SqlRow& row : test::waitFor(m_devices[std::size_t(device)].engine->database->select(
                 QStringLiteral("SELECT %1 FROM %2").arg(key, table)))) {
            found.append(std::get<QString>(row.at(0)));
        }
        return found;
    }

    // A sync as the app's timer would start it once a failed round's wait is over: a device that is
    // waiting to retry is let go first (the wait runs on a timer the test fires).
    static QCoro::Task<void> syncing(test::SyncTestDevice& device)
    {
        if (device.timers.size() > 1 && device.retry().running()) {
            device.retry().fire();
        }
        return device.engine->performSync();
    }

    // One random step; false when the device had nothing to edit it with. Fails (a write the
    // device refuses) are logged, not fatal: a random delete may hit a row another step removed.
    void step(std::mt19937_64& random, QStringList& log)
    {
        const auto pick = [&](int below) { return int(random() % quint64(below)); };
        const int index = pick(int(m_devices.size()));
        test::SyncTestDevice& device = *m_devices[std::size_t(index)].engine;
        const auto oneOf = [&](const QStringList& ids) {
            return ids.isEmpty() ? QString() : ids[pick(int(ids.size()))];
        };
        const auto write = [&](const char* table, const Json& row) {
            test::waitFor(device.database->run(upsertOf(QString::fromLatin1(table), row)));
        };
        const auto markOf = [&](int writer) { return QStringLiteral("enc:%1/%2").arg(writer).arg(random() % 1000); };
        const QString value = markOf(index);
        QString what;
        try {
            switch (pick(11)) {
            case 0:
            case 1: {
                Json row = test::syncClassRow(QStringLiteral("c%1").arg(pick(3)), value.toUtf8().constData());
                row["color_index"] = pick(8);
                write("school_classes", row);
                what = QStringLiteral("Klasse %1").arg(QString::fromStdString(row["id"]));
                break;
            }
            case 2: {
                const QString classId = oneOf(idsOn(index, QStringLiteral("school_classes")));
                if (classId.isEmpty()) {
                    return;
                }
                Json row = test::syncStudentRow(QStringLiteral("s%1").arg(pick(4)), classId);
                row["encrypted_last_name"] = value.toStdString();
                write("students", row);
                what = QStringLiteral("Schüler %1 in %2").arg(QString::fromStdString(row["id"]), classId);
                break;
            }
            case 3: {
                const QString studentId = oneOf(idsOn(index, QStringLiteral("students")));
                if (studentId.isEmpty()) {
                    return;
                }
                // A pupil has one grade without assessment per day: each grade id keeps its own day,
                // so two devices never make two records of one grade (that is a debt by design).
                const int grade = pick(4);
                Json row = test::syncGradeRow(QStringLiteral("g%1").arg(grade), studentId);
                row["date"] = QStringLiteral("2026-02-0%1").arg(grade + 1).toStdString();
                row["encrypted_value"] = value.toStdString();
                write("grades", row);
                what = QStringLiteral("Note %1 für %2").arg(QString::fromStdString(row["id"]), studentId);
                break;
            }
            case 4: {
                const QString studentId = oneOf(idsOn(index, QStringLiteral("students")));
                if (studentId.isEmpty()) {
                    return;
                }
                // One status per pupil and day: its id follows from both, as the app makes it.
                const QString day = QStringLiteral("2026-03-0%1").arg(1 + pick(2));
                write("daily_student_statuses",
                      Json{{"id", QStringLiteral("d-%1-%2").arg(studentId, day).toStdString()},
                           {"student_id", studentId.toStdString()},
                           {"date", day.toStdString()},
                           {"encrypted_absence_type", value.toStdString()},
                           {"encrypted_late_minutes", nullptr},
                           {"updated_at", "2026-03-01T08:00:00.000Z"}});
                what = QStringLiteral("Tagesstatus %1 %2").arg(studentId, day);
                break;
            }
            case 5: {
                const QString key = QStringLiteral("einstellung-%1").arg(pick(2));
                write("app_settings", Json{{"key", key.toStdString()},
                                           {"value", value.toStdString()},
                                           {"updated_at", "2026-03-01T08:00:00.000Z"}});
                what = QStringLiteral("Einstellung %1").arg(key);
                break;
            }
            case 6: {
                // One field of a present row: the field merge keeps the others' edits.
                const QString classId = oneOf(idsOn(index, QStringLiteral("school_classes")));
                if (classId.isEmpty()) {
                    return;
                }
                test::waitFor(device.database->execute(
                    QStringLiteral("UPDATE school_classes SET semester1_weight = %1 WHERE id = '%2'")
                        .arg(10 + pick(80))
                        .arg(classId)));
                what = QStringLiteral("Gewichtung von %1").arg(classId);
                break;
            }
            case 7: {
                static const std::pair<const char*, const char*> deletable[] = {{"school_classes", "id"},
                                                                                {"students", "id"},
                                                                                {"grades", "id"},
                                                                                {"daily_student_statuses", "id"},
                                                                                {"app_settings", "key"}};
                const auto& [table, key] = deletable[pick(5)];
                const QString id = oneOf(idsOn(index, QString::fromLatin1(table), QString::fromLatin1(key)));
                if (id.isEmpty()) {
                    return;
                }
                test::waitFor(
                    device.database->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'")
                                                 .arg(QString::fromLatin1(table), QString::fromLatin1(key), id)));
                what = QStringLiteral("Löschen %1 %2").arg(QString::fromLatin1(table), id);
                break;
            }
            case 8: {
                // Offline for a few requests, or an answer lost after the commit.
                const bool lost = pick(2) == 0;
                server().fault(
                    {{"client_id", device.clientId.toStdString()}, {"path", "/sync/"}, {"times", 1 + pick(3)}},
                    lost ? nlohmann::ordered_json{{"drop_after_commit", true}}
                         : nlohmann::ordered_json{{"drop", true}});
                what = lost ? QStringLiteral("Antworten verloren") : QStringLiteral("offline");
                break;
            }
            case 9: {
                // A class renamed elsewhere, then here while this device's request is on its way:
                // the answer brings the other name, and the edit made meanwhile must stay.
                const QString classId = oneOf(idsOn(index, QStringLiteral("school_classes")));
                if (classId.isEmpty()) {
                    return;
                }
                const int otherIndex = (index + 1 + pick(int(m_devices.size()) - 1)) % int(m_devices.size());
                test::SyncTestDevice& other = *m_devices[std::size_t(otherIndex)].engine;
                const auto rename = [&classId](test::SyncTestDevice& by, const QString& name) {
                    return by.database->execute(
                        QStringLiteral("UPDATE school_classes SET encrypted_name = ? WHERE id = ?"), name, classId);
                };
                test::waitFor(rename(other, markOf(otherIndex)));
                test::waitFor(syncing(other));
                std::optional<QCoro::Task<void>> renaming;
                m_devices[std::size_t(index)].gateway->whileSent = [&] { renaming.emplace(rename(device, value)); };
                test::waitFor(syncing(device));
                m_devices[std::size_t(index)].gateway->whileSent = nullptr;
                what = QStringLiteral("Name von %1 bei %2, dann hier während des Syncs")
                           .arg(classId, other.clientId.left(8));
                if (!renaming) {
                    test::waitFor(rename(device, value));
                    what += QStringLiteral(" (keine Anfrage: danach)");
                } else {
                    test::waitFor(std::move(*renaming));
                }
                // The next round pushes it.
                test::waitFor(syncing(device));
                break;
            }
            default: {
                // This device's push races another's.
                test::SyncTestDevice& other =
                    *m_devices[std::size_t((index + 1 + pick(int(m_devices.size()))) % m_devices.size())].engine;
                auto first = syncing(device);
                auto second = syncing(other);
                test::waitFor(std::move(first));
                test::waitFor(std::move(second));
                what = QStringLiteral("Sync zugleich mit %1").arg(other.clientId.left(8));
                break;
            }
            }
        } catch (const std::exception& error) {
            what += QStringLiteral(" abgelehnt: ") + QString::fromUtf8(error.what());
        }
        log.append(QStringLiteral("%1: %2").arg(device.clientId.left(8), what));
    }

    // Every synchronised table as sorted record texts.
    std::map<QString, QStringList> contentOf(test::SyncTestDevice& device) const
    {
        std::map<QString, QStringList> content;
        for (const auto& binding : kSyncTableSpecsInOrder()) {
            QStringList rows;
            for (const SqlRow& row : test::waitFor(
                     device.database->select(QStringLiteral("SELECT * FROM %1").arg(binding->entityName())))) {
                rows.append(QString::fromStdString(binding->jsonOf(row).dump()));
            }
            rows.sort();
            content[binding->entityName()] = rows;
        }
        return content;
    }

    // The rows left in a bookkeeping table, as text for the failure message.
    static QStringList leftIn(test::SyncTestDevice& device, const char* table)
    {
        QStringList rows;
        for (const SqlRow& row : test::waitFor(
                 device.database->select(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table))))) {
            QStringList values;
            for (int c = 0; c < row.size(); ++c) {
                values.append(sqlValueText(row.at(c)));
            }
            rows.append(QStringLiteral("(%1)").arg(values.join(u',')));
        }
        return rows;
    }

    // The server's fields whose clock names another device than their value does, in the tables the
    // schedule writes.
    QString misattributedFields() const
    {
        QString found;
        for (const char* name : {"school_classes", "students", "grades", "daily_student_statuses", "app_settings"}) {
            const QString table = QString::fromLatin1(name);
            for (const Json& record :
                 server().adminOk("GET", syncPath("records") + QStringLiteral("?table=%1&deleted=0").arg(table))) {
                const Json clocks = record.value("field_clocks", Json::object());
                for (const auto& [column, value] : record.at("row").items()) {
                    const QRegularExpressionMatch mark = kWriterMark.match(
                        value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
                    const int writer = mark.hasMatch() ? mark.captured(1).toInt() : -1;
                    if (writer < 0 || writer >= int(m_devices.size())) {
                        continue;
                    }
                    const auto clock = clocks.find(column);
                    const QString node = clock != clocks.end() && clock->is_string()
                                             ? ParsedHlc::parse(QString::fromStdString(clock->get<std::string>())).node
                                             : QString();
                    if (node != m_devices[std::size_t(writer)].engine->clientId) {
                        found += QStringLiteral("\nServer %1 %2.%3 = %4, Uhr von %5")
                                     .arg(table, QString::fromStdString(record["record_id"].get<std::string>()),
                                          QString::fromStdString(column),
                                          QString::fromStdString(value.get<std::string>()), node.left(8));
                    }
                }
            }
        }
        return found;
    }

    // The live record ids of a table on the server, sorted.
    QStringList serverIds(const QString& table) const
    {
        QStringList found;
        for (const Json& record :
             server().adminOk("GET", syncPath("records") + QStringLiteral("?table=%1&deleted=0").arg(table))) {
            found.append(QString::fromStdString(record["record_id"].get<std::string>()));
        }
        found.sort();
        return found;
    }

    // One run; gives what differs (empty once converged).
    QString run(int devices, quint64 seed, QStringList& log)
    {
        startDevices(devices, seed);
        std::mt19937_64 random(seed);
        for (int i = 0; i < 40; ++i) {
            step(random, log);
            // Now and then a device synchronises on its own.
            if (random() % 3 == 0) {
                test::SyncTestDevice& device = *m_devices[std::size_t(random() % m_devices.size())].engine;
                test::waitFor(syncing(device));
                log.append(QStringLiteral("%1: Sync").arg(device.clientId.left(8)));
            }
            // A lost edit may be overwritten later: its trace is looked for at once.
            if (const QString wrong = misattributedFields(); !wrong.isEmpty()) {
                return wrong;
            }
        }
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        log.append(QStringLiteral("Störungen aus"));

        // Until a whole round changes nothing on any device; bounded in rounds and time.
        QElapsedTimer time;
        time.start();
        std::vector<std::map<QString, QStringList>> before;
        for (int round = 0; round < 12 && time.elapsed() < 60000; ++round) {
            std::vector<std::map<QString, QStringList>> after;
            for (Device& device : m_devices) {
                test::waitFor(syncing(*device.engine));
            }
            for (Device& device : m_devices) {
                after.push_back(contentOf(*device.engine));
            }
            if (after == before) {
                break;
            }
            before = std::move(after);
        }

        QString differences;
        const auto reference = contentOf(*m_devices.front().engine);
        for (std::size_t i = 0; i < m_devices.size(); ++i) {
            test::SyncTestDevice& device = *m_devices[i].engine;
            const auto content = contentOf(device);
            for (const auto& [table, rows] : reference) {
                if (content.at(table) != rows) {
                    differences +=
                        QStringLiteral("\n%1 %2: %3 statt %4")
                            .arg(device.clientId.left(8), table, content.at(table).join(u' '), rows.join(u' '));
                }
            }
            for (const char* table : {"sync_mutations_log", "sync_import_debts"}) {
                if (const QStringList left = leftIn(device, table); !left.isEmpty()) {
                    differences += QStringLiteral("\n%1: in %2 steht noch %3")
                                       .arg(device.clientId.left(8), QString::fromLatin1(table), left.join(u' '));
                }
            }
        }
        for (const auto& binding : kSyncTableSpecsInOrder()) {
            const QString key = binding->syncTable().primaryKey;
            QStringList ids;
            for (const QString& row : reference.at(binding->entityName())) {
                ids.append(
                    QString::fromStdString(Json::parse(row.toStdString())[key.toStdString()].get<std::string>()));
            }
            ids.sort();
            if (serverIds(binding->syncTable().name) != ids) {
                differences += QStringLiteral("\nServer %1: %2 statt %3")
                                   .arg(binding->syncTable().name, serverIds(binding->syncTable().name).join(u' '),
                                        ids.join(u' '));
            }
        }
        return differences + misattributedFields();
    }

    std::vector<Device> m_devices;
    std::shared_ptr<const DataEncryptionService> m_encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));
};

TEST_P(SyncConvergenceTest, DevicesAndServerHoldTheSameRowsAfterARandomSchedule)
{
    std::vector<quint64> seeds{20261216, 20261217};
    if (const QByteArray given = qgetenv("SORVANTIK_CONVERGENCE_SEED"); !given.isEmpty()) {
        seeds = {given.toULongLong()};
    }
    if (const int runs = qEnvironmentVariableIntValue("SORVANTIK_CONVERGENCE_RUNS"); runs > 0) {
        const quint64 first = seeds.front();
        seeds.clear();
        for (int i = 0; i < runs; ++i) {
            seeds.push_back(first + quint64(i));
        }
    }
    for (const quint64 seed : seeds) {
        std::cout << "Konvergenz: " << GetParam() << " Geräte, SORVANTIK_CONVERGENCE_SEED=" << seed << std::endl;
        if (seed != seeds.front()) {
            disposeDevices();
            server().adminOk("POST", QStringLiteral("/admin/reset"));
            accountId = account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        }
        QStringList log;
        const QString differences = run(GetParam(), seed, log);
        if (!differences.isEmpty()) {
            ADD_FAILURE() << "keine Konvergenz mit SORVANTIK_CONVERGENCE_SEED=" << seed << " (" << GetParam()
                          << " Geräte):" << differences.toStdString() << "\nAblauf:\n"
                          << log.join(u'\n').toStdString();
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SyncConvergenceTest, ::testing::Values(2, 3, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Geraete";
                         });

}  // namespace
