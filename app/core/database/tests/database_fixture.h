/*
 * Gives database tests a throwaway data folder, database objects on one shared connection slot,
 * and plain SQLite access beside them. SetUp redirects XDG_DATA_HOME before a test asks for a
 * path. The fixture owns the database objects and hands out references that hold until TearDown,
 * which closes the objects, then the slot's connection, and restores the environment last.
 */
#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/native.h"
#include "tests/support/wait_for.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace sorvantik::test {

// Plain SQLite on a file, for preparing files and looking at them without our layer.
class RawDb
{
public:
    explicit RawDb(const QString& path)
    {
        // The temporary from toUtf8() lives to the end of this statement, long enough for SQLite
        // to read the path.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    // A copy would close the same handle a second time.
    RawDb(const RawDb&) = delete;

    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied first, because the text belongs to SQLite and is gone after sqlite3_free.
            // ADD_FAILURE does not end the test, so later statements still run.
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            ADD_FAILURE() << "SQL failed: " << message.toStdString() << " in " << sql.toStdString();
        }
    }
    qint64 integer(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // Stays -1 when the statement does not prepare or yields no row, which a COUNT(*) can
        // never return.
        qint64 value = -1;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        // Also reached after a failed prepare; finalizing a null statement does nothing.
        sqlite3_finalize(statement);
        return value;
    }
    QStringList texts(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        QStringList values;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // SQLite reuses this buffer on the next step, so the text is copied. A NULL column
                // gives a null QString.
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
            }
        }
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every test gets its own data folder (XDG_DATA_HOME) and an empty shared connection slot.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void TearDown() override
    {
        for (auto& database : m_databases) {
            sorvantik::test::waitFor(database->close());
        }
        m_databases.clear();
        // Empty when the test forgot the connection and no object fetched a new one since.
        if (auto shared = m_slot->current()) {
            sorvantik::test::waitFor(shared->close());
        }
        m_slot->forget();
        qputenv("XDG_DATA_HOME", m_previousHome);
    }

    QString folder() const { return documentsFolder(); }
    QString mainPath() const { return databaseFilePath(); }
    QString pathIn(const QString& name) const { return QDir(folder()).filePath(name); }

    // The main database, armed like in a running session.
    AppDatabase& mainDatabase(bool armed = true)
    {
        auto database = std::make_unique<AppDatabase>(m_slot->connection(), m_health);
        if (armed) {
            database->armWrites();
        }
        // The vector may move its pointers as it grows, but the objects stay where they are, so
        // references handed out earlier remain valid.
        m_databases.push_back(std::move(database));
        return *m_databases.back();
    }

    AppDatabase& detachedDatabase(const QString& path)
    {
        // Opens its own path without the shared slot or m_health, but is closed in TearDown like
        // the others.
        m_databases.push_back(AppDatabase::detached(path));
        return *m_databases.back();
    }

    // The shared connection of the main database objects, as the root container holds it.
    std::shared_ptr<DbConnection> openConnection() { return m_slot->connection(); }
    void forgetSharedConnection() { m_slot->forget(); }

    // Declared before m_databases and so destroyed after it: the database objects are given
    // m_health and must not outlive it.
    DatabaseHealth m_health;
    std::shared_ptr<ConnectionSlot> m_slot = std::make_shared<ConnectionSlot>();

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    std::vector<std::unique_ptr<AppDatabase>> m_databases;
};

}  // namespace sorvantik::test

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
