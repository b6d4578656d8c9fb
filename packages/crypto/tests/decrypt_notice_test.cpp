/*
 * Checks counts of undecryptable rows per table, the store that announces their changes, and the
 * wording of decrypt failures. A notice holds two maps, one for foreign-key rows and one for
 * newer-format rows, and withTable returns a new notice instead of changing the old one. The store
 * takes the counts first and the table last, the reverse of withTable, and calls its listeners
 * when the resulting notice differs.
 */
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/decrypt_notice_store.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(DecryptNoticeTest, CountsPerTableAndDropsZeroes)
{
    const DecryptNotice notice = DecryptNotice{}
                                     .withTable(QStringLiteral("students"), 2, 0)
                                     .withTable(QStringLiteral("grades"), 1, 1)
                                     .withTable(QStringLiteral("holidays"), 0, 3);
    // Foreign-key rows add up to 2 + 1 + 0 = 3, newer-format rows to 0 + 1 + 3 = 4.
    EXPECT_EQ(notice.foreignKeyRows(), 3);
    EXPECT_EQ(notice.newerFormatRows(), 4);
    EXPECT_FALSE(notice.foreignKey().contains(QStringLiteral("holidays")));

    // Foreign-key reports leave other tables' newer-format counts alone; zeroes clear a table.
    const DecryptNotice later = notice.withTable(QStringLiteral("grades"), 5, 0);
    EXPECT_EQ(later.newerFormat(), (QMap<QString, int>{{QStringLiteral("holidays"), 3}}));
    // A new count replaces the table's old one: 2 + 5 = 7, where adding would give 8.
    EXPECT_EQ(later.foreignKeyRows(), 7);
    EXPECT_TRUE(later.withTable(QStringLiteral("grades"), 0, 0)
                    .withTable(QStringLiteral("students"), 0, 0)
                    .withTable(QStringLiteral("holidays"), 0, 0)
                    .isEmpty());
}

TEST(DecryptNoticeTest, EqualityAndHashSeeWhichMapHoldsTheCount)
{
    const DecryptNotice foreign = DecryptNotice{}.withTable(QStringLiteral("grades"), 1, 0);
    const DecryptNotice newer = DecryptNotice{}.withTable(QStringLiteral("grades"), 0, 1);
    EXPECT_NE(foreign, newer);
    // Unequal values may share a hash in general, but a hash blind to which map holds the count
    // would collide here.
    EXPECT_NE(qHash(foreign), qHash(newer));
    EXPECT_EQ(foreign, DecryptNotice{}.withTable(QStringLiteral("grades"), 1, 0));
    EXPECT_EQ(qHash(foreign), qHash(DecryptNotice{}.withTable(QStringLiteral("grades"), 1, 0)));
}

TEST(DecryptNoticeStoreTest, NotifiesOnlyOnChange)
{
    DecryptNoticeStore store;
    int heard = 0;
    const auto listener = DecryptNoticeStore::makeListener([&] { ++heard; });
    store.addListener(listener);

    store.report(2, 0, QStringLiteral("students"));
    store.report(2, 0, QStringLiteral("students"));
    EXPECT_EQ(heard, 1);
    // This table had no count, so zeroes leave the notice equal and nobody is called.
    store.report(0, 0, QStringLiteral("grades"));
    EXPECT_EQ(heard, 1);
    store.report(0, 0, QStringLiteral("students"));
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(store.value().isEmpty());

    store.report(0, 1, QStringLiteral("grades"));
    // The report above made the third call; clearing a notice that is not empty makes the fourth.
    store.reset();
    EXPECT_EQ(heard, 4);
    store.removeListener(listener);
    store.report(1, 0, QStringLiteral("grades"));
    EXPECT_EQ(heard, 4);
}

TEST(DecryptFailureTest, MessageNamesTheOutcome)
{
    const std::vector<std::pair<DecryptOutcome, QString>> cases{
        {DecryptCorrupt{QStringLiteral("Kopf-Länge 1, erwartet 9")},
         QStringLiteral("DecryptFailure: Integritätsfehler (Kopf-Länge 1, erwartet 9)")},
        {DecryptUnsupportedFormat{2}, QStringLiteral("DecryptFailure: unbekannte Format-Version (2)")},
        {DecryptForeignKey{QStringLiteral("0011223344556677")},
         QStringLiteral("DecryptFailure: fremder Schlüssel (0011223344556677)")},
        {DecryptOk{QStringLiteral("x")}, QStringLiteral("DecryptFailure: (kein Fehler)")},
    };
    for (const auto& [outcome, text] : cases) {
        const DecryptFailure failure(outcome);
        EXPECT_EQ(failure.message(), text);
        // The index tells only which alternative is held; the payload is covered by the message.
        EXPECT_EQ(failure.outcome().index(), outcome.index());
    }
}

}  // namespace
}  // namespace sorvantik
