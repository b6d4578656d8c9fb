/*
 * Checks the order in which names are shown to German readers: digit runs by their value, umlauts
 * beside their base letter, and case as a late criterion. Comparison must give a total order, so
 * that texts differing just in case still have a fixed place. The last test sorts on two threads
 * at the same time.
 */
#include "packages/core/text/german_order.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace sorvantik {
namespace {

QStringList sortedGerman(QStringList texts)
{
    // std::sort does not keep the input order of equal elements, so a stable result relies on
    // germanLess separating texts that differ.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return germanLess(a, b); });
    return texts;
}

TEST(GermanOrderTest, NamesSortAsAGermanReaderExpects)
{
    const struct
    {
        const char* what;
        QStringList input;
        QStringList expected;
    } cases[] = {
        {"numbers by value, then letters regardless of case",
         {QStringLiteral("b"), QStringLiteral("10c"), QStringLiteral("A"), QStringLiteral("5a"), QStringLiteral("7b")},
         {QStringLiteral("5a"), QStringLiteral("7b"), QStringLiteral("10c"), QStringLiteral("A"), QStringLiteral("b")}},
        {"umlauts beside their base letter",
         {QStringLiteral("Yılmaz"), QStringLiteral("Öztürk"), QStringLiteral("Otto"), QStringLiteral("Pohl"),
          QStringLiteral("Ahrens"), QStringLiteral("Ärmel")},
         {QStringLiteral("Ahrens"), QStringLiteral("Ärmel"), QStringLiteral("Otto"), QStringLiteral("Öztürk"),
          QStringLiteral("Pohl"), QStringLiteral("Yılmaz")}},
        {"lower case beside upper case",
         {QStringLiteral("zander"), QStringLiteral("Bauer"), QStringLiteral("achim")},
         {QStringLiteral("achim"), QStringLiteral("Bauer"), QStringLiteral("zander")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortedGerman(c.input), c.expected) << c.what;
    }
}

TEST(GermanOrderTest, TextsTheCollationCallsEqualStillHaveOneOrder)
{
    EXPECT_NE(germanCompare(u"5a", u"5A"), 0);
    // Swapping the arguments must flip the sign, or the sort would have no consistent order to
    // follow.
    EXPECT_EQ(germanCompare(u"5a", u"5A"), -germanCompare(u"5A", u"5a"));
    EXPECT_EQ(germanCompare(u"Öztürk", u"Öztürk"), 0);
}

TEST(GermanOrderTest, WorkersSortWithTheirOwnCollator)
{
    const QStringList input{QStringLiteral("Zoe"), QStringLiteral("Ömer"), QStringLiteral("Anna"), QStringLiteral("10"),
                            QStringLiteral("9")};
    const QStringList expected{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("Anna"),
                               QStringLiteral("Ömer"), QStringLiteral("Zoe")};
    QStringList onWorker;
    std::thread worker([&] { onWorker = sortedGerman(input); });
    // Sorted here while the worker may still be running. EXPECT carries on after a failure, so
    // join is reached; leaving the test with a joinable thread would end the program.
    EXPECT_EQ(sortedGerman(input), expected);
    worker.join();
    // Read after join, since the worker writes this list without a lock.
    EXPECT_EQ(onWorker, expected);
}

}  // namespace
}  // namespace sorvantik
