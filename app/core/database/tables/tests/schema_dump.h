#pragma once

#include "app/core/database/tests/database_fixture.h"

#include <QRegularExpression>

namespace sorvantik::test {

namespace detail {

// The CHECK constraints of a CREATE TABLE text in their order, each with a CONSTRAINT name before
// it when it has one, blanks collapsed.
inline QStringList checksOf(const QString& create)
{
    // Scans the text once, tracking quotes and parentheses. At depth 1 the scan is directly inside
    // the parentheses of CREATE TABLE, where column and table constraints stand; the word CHECK
    // inside a quoted text or a nested expression is not taken.
    QStringList checks;
    int depth = 0;
    QChar quote;
    for (int i = 0; i < create.size(); ++i) {
        const QChar c = create.at(i);
        // A doubled quote, as in 'it''s', closes and at once reopens the text, so it needs no case
        // of its own.
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 1 && create.mid(i, 6).compare(QLatin1String("CHECK "), Qt::CaseInsensitive) == 0
                   && (i == 0 || !create.at(i - 1).isLetterOrNumber())) {
            // Finds the parenthesis that closes the CHECK, passing over those in quotes. For CHECK
            // ("a" IN (0, 1)) level runs 1, 2, 1, 0 and the loop stops at the last one.
            int end = create.indexOf(u'(', i);
            int level = 0;
            QChar inner;
            for (; end < create.size(); ++end) {
                const QChar d = create.at(end);
                if (!inner.isNull()) {
                    inner = d == inner ? QChar() : inner;
                } else if (d == u'\'' || d == u'"') {
                    inner = d;
                } else if (d == u'(') {
                    ++level;
                } else if (d == u')' && --level == 0) {
                    break;
                }
            }
            QString check = create.mid(i, end - i + 1);
            // Anchored at the end of the text before CHECK, so only a name standing directly in
            // front of it is taken.
            static const QRegularExpression named(QStringLiteral("CONSTRAINT\\s+(\\w+)\\s+$"));
            const auto match = named.match(create.left(i));
            if (match.hasMatch()) {
                check = QStringLiteral("CONSTRAINT ") + match.captured(1) + QLatin1Char(' ') + check;
            }
            checks.append(check.simplified());
            // The scan goes on behind the closing parenthesis. The whole expression was balanced,
            // so depth stays right.
            i = end;
        }
    }
    return checks;
}

}  // namespace detail

// The schema of a file in the form of the expected-schema fixture: tables and views in creation
// order with their columns, CHECKs and foreign keys, then the indexes in creation order.
inline QString schemaDump(const QString& path)
{
    RawDb db(path);
    QStringList lines;
    // Leaves out SQLite's own tables, such as sqlite_sequence.
    const QStringList entities =
        db.texts(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('table', 'view') "
                                "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    for (const QString& entity : entities) {
        const QString type = entity.section(u' ', 0, 0);
        const QString name = entity.section(u' ', 1);
        lines.append(entity);
        // pk is the column's position in the primary key, counted from 1, and 0 for a column
        // outside it, so a key over two columns shows as PRIMARY KEY 1 and PRIMARY KEY 2.
        lines.append(db.texts(
            QStringLiteral(
                "SELECT '  column ' || name || ' ' || type || CASE WHEN \"notnull\" THEN ' NOT NULL' ELSE '' END "
                "|| CASE WHEN dflt_value IS NOT NULL THEN ' DEFAULT ' || dflt_value ELSE '' END "
                "|| CASE WHEN pk > 0 THEN ' PRIMARY KEY ' || pk ELSE '' END FROM pragma_table_info('%1') ORDER BY cid")
                .arg(name)));
        if (type == QLatin1String("table")) {
            const QString create =
                db.texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name)).value(0);
            for (const QString& check : detail::checksOf(create)) {
                lines.append(QStringLiteral("  ") + check);
            }
            // SQLite numbers foreign keys from the last declared to the first, so the descending
            // id restores the order of declaration.
            lines.append(db.texts(QStringLiteral("SELECT '  FOREIGN KEY (' || \"from\" || ') REFERENCES ' || \"table\" "
                                                 "|| ' (' || \"to\" || ') ON DELETE ' || on_delete "
                                                 "FROM pragma_foreign_key_list('%1') ORDER BY id DESC")
                                      .arg(name)));
        }
    }
    lines.append(db.texts(QStringLiteral(
        "SELECT CASE WHEN il.\"unique\" THEN 'unique index ' ELSE 'index ' END || m.name || ' ON ' || m.tbl_name "
        "|| ' (' || (SELECT group_concat(name, ', ') FROM pragma_index_info(m.name)) || ')' "
        "|| CASE WHEN instr(m.sql, ' WHERE ') > 0 THEN substr(m.sql, instr(m.sql, ' WHERE ')) ELSE '' END "
        "FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) il ON il.name = m.name "
        "WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.rowid")));
    // The text ends with a line break, and an expected text must do the same to be equal.
    return lines.join(u'\n') + u'\n';
}

// The lines of one entity's block ("table <name>" and its indented lines) in a dump.
inline QStringList entityBlock(const QString& dump, const QString& header)
{
    // The block starts with the header itself and is empty when no line equals the header.
    QStringList block;
    bool inside = false;
    for (const QString& line : dump.split(u'\n')) {
        if (line == header) {
            inside = true;
        } else if (inside && !line.startsWith(QLatin1String("  "))) {
            break;
        }
        if (inside) {
            block.append(line);
        }
    }
    return block;
}

}  // namespace sorvantik::test
