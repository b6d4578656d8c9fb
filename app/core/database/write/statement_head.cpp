/*
 * Finds the keyword that decides what an SQL statement does, and from it the table written,
 * without a full parser. One pass over the text tracks quotes and parenthesis depth, and the two
 * lookups at the end build on its result. This way a keyword inside a string or a common table
 * expression is not taken for the statement's own.
 */
#include "app/core/database/write/statement_head.h"

#include <QRegularExpression>

namespace sorvantik {

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// Holds the state of a single pass, so each scan needs a new object. In WITH a AS (SELECT 1)
// INSERT INTO t, SELECT is dropped at depth 1, the closing bracket sets m_closedPart, and INSERT
// is returned at position 21.
class HeadScanner
{
public:
    std::optional<StatementHead> scan(const QString& sql)
    {
        QChar awaitedQuote;
        bool quoted = false;
        for (int i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (quoted) {
                // A doubled quote, as in 'it''s', closes and reopens at once, so the text stays
                // skipped.
                quoted = c != awaitedQuote;
                continue;
            }
            if (isWordCharacter(c)) {
                if (m_word.isEmpty()) {
                    m_wordStart = i;
                }
                m_word.append(c);
                continue;
            }
            // The word must end before a bracket below changes the depth: in a(x) the a still
            // counts at depth 0.
            if (auto head = endWord()) {
                return head;
            }
            if (c == u'\'' || c == u'"' || c == u'`') {
                quoted = true;
                awaitedQuote = c;
            } else if (c == u'[') {
                quoted = true;
                awaitedQuote = u']';
            } else if (c == u'(') {
                ++m_depth;
            } else if (c == u')') {
                --m_depth;
                if (m_depth == 0) {
                    m_closedPart = true;
                }
            } else if (c == u',' && m_depth == 0) {
                // After a comma another table expression follows, whose name must not be taken for
                // the head.
                m_closedPart = false;
            }
        }
        return endWord();
    }

private:
    std::optional<StatementHead> endWord()
    {
        const QString word = std::exchange(m_word, {});
        if (word.isEmpty() || m_depth != 0) {
            return std::nullopt;
        }
        const QString upper = word.toUpper();
        std::optional<StatementHead> head;
        if (m_firstWord) {
            m_firstWord = false;
            if (upper == QLatin1String("WITH")) {
                m_beganWithWith = true;
            } else {
                head = StatementHead{upper, m_wordStart};
            }
        } else if (m_beganWithWith && m_closedPart && upper != QLatin1String("AS")) {
            // AS is excluded because in WITH a(x) AS the column list has just closed a part too.
            head = StatementHead{upper, m_wordStart};
        }
        m_closedPart = false;
        return head;
    }

    QString m_word;
    int m_wordStart = 0;
    int m_depth = 0;
    bool m_firstWord = true;
    bool m_beganWithWith = false;
    bool m_closedPart = false;
};

}  // namespace

std::optional<StatementHead> statementHead(const QString& sql)
{
    return HeadScanner().scan(sql);
}

QString tableOfStatement(const QString& sql)
{
    static const QRegularExpression tableHead(
        QStringLiteral(
            R"re((?:INSERT(?:\s+OR\s+\w+)?\s+INTO|REPLACE\s+INTO|UPDATE(?:\s+OR\s+\w+)?|DELETE\s+FROM)\s+"?([A-Za-z_][A-Za-z0-9_]*)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto head = statementHead(sql);
    if (!head) {
        return QStringLiteral("custom");
    }
    // Anchored at the head, the pattern cannot match a write further on; INSERT OR REPLACE INTO
    // "notes" yields notes.
    const auto match = tableHead.match(sql, head->position, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("custom");
}

bool writesThroughSelect(const QString& sql)
{
    const auto head = statementHead(sql);
    if (!head) {
        return false;
    }
    return head->keyword == QLatin1String("INSERT") || head->keyword == QLatin1String("UPDATE")
           || head->keyword == QLatin1String("DELETE") || head->keyword == QLatin1String("REPLACE");
}

}  // namespace sorvantik
