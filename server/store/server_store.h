#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace sorvantik::server {

// The server's storage: one QtSql connection (SQLite by default). The SQL is kept to what
// SQLite and PostgreSQL both run, so a school can move to PostgreSQL without rewriting it.
// Values are always bound, never spliced into the text. Failures throw StateError.
class ServerStore
{
public:
    using Row = QVariantMap;  // column name → value

    explicit ServerStore(const QString& databasePath);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    std::vector<Row> select(const QString& sql, const QVariantList& binds = {}) const;
    std::optional<Row> selectOne(const QString& sql, const QVariantList& binds = {}) const;
    // Answers the number of rows changed.
    int execute(const QString& sql, const QVariantList& binds = {});

    // Runs the work in one transaction; a fault rolls it back and passes on.
    template<typename Work>
    void transaction(Work&& work)
    {
        begin();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    // Empties every table (the admin reset).
    void clear();

    // A null of the text type (PostgreSQL wants typed nulls).
    static QVariant text(const std::optional<QString>& value);

private:
    // The statement prepared (once per text, then reused), bound and run.
    QSqlQuery& run(const QString& sql, const QVariantList& binds) const;
    void begin();
    void commit();
    void rollback();
    void createSchema();

    QString m_connection;
    mutable QHash<QString, QSqlQuery> m_prepared;
};

}  // namespace sorvantik::server
