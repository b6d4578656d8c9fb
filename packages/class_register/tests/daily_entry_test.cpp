/*
 * Checks the rules by which one student's day passes from one state to the next, without a
 * repository. An operation works on a const DailyEntry and returns a new one, in some cases paired
 * with a DayWriteReport that tells whether existing data had to go. The first test is a table of
 * such steps; the second covers equality, hashing and isAbsent. The central rule is that U and E
 * exclude a value and markers, while V goes with both and a note goes with all three.
 */
#include "packages/class_register/grades/daily_entry.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

const StudentEventType& homework()
{
    return StudentEventRegistry::homeworkMissing();
}
const StudentEventType& material()
{
    return StudentEventRegistry::materialMissing();
}

// A day of s1 with the given parts; an empty value text means none.
DailyEntry entry(const QString& value = {}, std::optional<QString> note = std::nullopt,
                 QList<StudentEventType> markers = {}, std::optional<AbsenceType> absence = std::nullopt,
                 std::optional<double> late = std::nullopt)
{
    // Student and day are fixed, so two entries built here can differ just in the parts that were
    // passed.
    return DailyEntry(QStringLiteral("s1"), day(QStringLiteral("2024-10-01")),
                      value.isEmpty() ? std::nullopt : std::optional<Decimal>(gradetest::dec(value)), std::move(note),
                      std::move(markers), std::move(absence), late);
}

// One row of the table: apply runs on before, and its two results must equal after and report.
struct Transition
{
    const char* name;
    DailyEntry before;
    std::function<std::pair<DailyEntry, DayWriteReport>(const DailyEntry&)> apply;
    DailyEntry after;
    DayWriteReport report;
};

// Adapts an operation that returns just the day to the type of apply. The report none is added
// here, so in these rows it comes from the wrapper and not from DailyEntry.
std::function<std::pair<DailyEntry, DayWriteReport>(const DailyEntry&)>
silent(std::function<DailyEntry(const DailyEntry&)> f)
{
    // f is captured by value, because the parameter ends with this call while the returned
    // function lives on in the table.
    return [f](const DailyEntry& e) { return std::pair{f(e), DayWriteReport::none}; };
}

TEST(DailyEntryTest, TransitionsKeepAbsenceAndValueOrMarkersApart)
{
    // The lambdas in the table capture these names by reference, which works because they run
    // before the test function ends.
    const AbsenceType& u = AbsenceRegistry::unexcused();
    const AbsenceType& e = AbsenceRegistry::excused();
    const AbsenceType& v = AbsenceRegistry::late();
    const QString note = QStringLiteral("Referat");
    // withAbsence takes the type, whether it is set or taken back, and the minutes. Minutes belong
    // to V: the first row passes 5.0 with U and the result has none. Taking back E on a U day does
    // nothing, as the types differ. clearedExisting appears when a value or marker gives way to an
    // absence, or an absence to a marker; U replacing V drops the 10 minutes and still reports
    // none. A value on an E day clears the absence too, but withParticipation returns no report.
    const std::vector<Transition> cases{
        {"U on a day with value, note and homework clears value and marker, keeps the note",
         entry("2", note, {homework()}), [&](const DailyEntry& d) { return d.withAbsence(u, true, 5.0); },
         entry({}, note, {}, u), DayWriteReport::clearedExisting},
        {"E on an empty day reports nothing", entry(), [&](const DailyEntry& d) { return d.withAbsence(e, true, {}); },
         entry({}, {}, {}, e), DayWriteReport::none},
        {"E on a day with only a note reports nothing", entry({}, note),
         [&](const DailyEntry& d) { return d.withAbsence(e, true, {}); }, entry({}, note, {}, e), DayWriteReport::none},
        {"V keeps value and markers and takes the minutes", entry("2", {}, {material()}),
         [&](const DailyEntry& d) { return d.withAbsence(v, true, 10.0); }, entry("2", {}, {material()}, v, 10.0),
         DayWriteReport::none},
        {"U replaces V and drops its minutes", entry({}, {}, {}, v, 10.0),
         [&](const DailyEntry& d) { return d.withAbsence(u, true, 10.0); }, entry({}, {}, {}, u), DayWriteReport::none},
        {"deactivating E on a U day changes nothing", entry({}, {}, {}, u),
         [&](const DailyEntry& d) { return d.withAbsence(e, false, {}); }, entry({}, {}, {}, u), DayWriteReport::none},
        {"deactivating V clears it with its minutes", entry("3", {}, {}, v, 4.0),
         [&](const DailyEntry& d) { return d.withAbsence(v, false, {}); }, entry("3"), DayWriteReport::none},
        {"a value on an E day clears the absence silently", entry({}, {}, {}, e),
         silent([](const DailyEntry& d) { return d.withParticipation(std::nullopt, dec("3")); }), entry("3"),
         DayWriteReport::none},
        {"a note alone on an absent day keeps the absence", entry({}, {}, {}, u),
         silent([&](const DailyEntry& d) { return d.withParticipation(note, std::nullopt); }), entry({}, note, {}, u),
         DayWriteReport::none},
        {"a value on a V day keeps the lateness", entry({}, {}, {}, v, 7.0),
         silent([](const DailyEntry& d) { return d.withParticipation(std::nullopt, dec("1")); }),
         entry("1", {}, {}, v, 7.0), DayWriteReport::none},
        {"saving without value clears a stored value; the note is trimmed", entry("2", note),
         silent([](const DailyEntry& d) { return d.withParticipation(QStringLiteral("  neu  "), std::nullopt); }),
         entry({}, QStringLiteral("neu")), DayWriteReport::none},
        {"a blank note becomes none", entry("2", note),
         silent([](const DailyEntry& d) { return d.withNote(QStringLiteral("   ")); }), entry("2"),
         DayWriteReport::none},
        {"withoutParticipation keeps markers and absence", entry("2", note, {homework()}, v, 3.0),
         silent([](const DailyEntry& d) { return d.withoutParticipation(); }), entry({}, {}, {homework()}, v, 3.0),
         DayWriteReport::none},
        {"a marker on a U day clears the absence and says so", entry({}, note, {}, u),
         [&](const DailyEntry& d) { return d.toggleMarker(material()); }, entry({}, note, {material()}),
         DayWriteReport::clearedExisting},
        {"a marker on a V day keeps the lateness", entry({}, {}, {}, v, 2.0),
         [&](const DailyEntry& d) { return d.toggleMarker(homework()); }, entry({}, {}, {homework()}, v, 2.0),
         DayWriteReport::none},
        {"toggling a set marker removes it", entry({}, {}, {homework(), material()}),
         [&](const DailyEntry& d) { return d.toggleMarker(material()); }, entry({}, {}, {homework()}),
         DayWriteReport::none},
        {"withoutMarker of a missing marker changes nothing", entry("2"),
         silent([&](const DailyEntry& d) { return d.withoutMarker(homework()); }), entry("2"), DayWriteReport::none},
        {"withoutAbsence clears type and minutes", entry("2", {}, {}, v, 9.0),
         silent([](const DailyEntry& d) { return d.withoutAbsence(); }), entry("2"), DayWriteReport::none},
        {"cleared leaves only student and day", entry("2", note, {homework(), material()}, v, 9.0),
         silent([](const DailyEntry& d) { return d.cleared(); }), entry(), DayWriteReport::none},
    };
    for (const Transition& c : cases) {
        const auto [after, report] = c.apply(c.before);
        // EXPECT lets the remaining rows run after a mismatch, and the streamed name and day text
        // tell which row failed and what it produced.
        EXPECT_EQ(after, c.after) << c.name << ": " << after.toString().toStdString();
        EXPECT_EQ(report, c.report) << c.name;
    }
}

// Order and repeats do not count: material, homework, material equals homework, material. Equal
// entries have to hash alike, or a QHash or QSet could hold the same day twice.
TEST(DailyEntryTest, MarkersCompareAndHashAsASet)
{
    const DailyEntry a = entry({}, {}, {homework(), material()});
    const DailyEntry b = entry({}, {}, {material(), homework(), material()});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A missing marker or an added note does make two entries differ.
    EXPECT_NE(a, entry({}, {}, {homework()}));
    EXPECT_NE(entry("2"), entry("2", QStringLiteral("x")));
    // Lateness sits in the same field as U and E but does not count as absent, which fits its
    // staying beside a value and markers in the table above.
    EXPECT_FALSE(entry({}, {}, {}, AbsenceRegistry::late()).isAbsent());
    EXPECT_TRUE(entry({}, {}, {}, AbsenceRegistry::excused()).isAbsent());
}

}  // namespace
}  // namespace sorvantik
