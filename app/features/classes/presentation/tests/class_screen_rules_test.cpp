/*
 * Checks the rules behind the class screens by calling them directly, without a window or a
 * database: sorting and labels, the years offered for promotion and in dialogs, hue rounding, the
 * colour picker's choices, and the texts and answers of the change of year. Where one rule has
 * many cases, a table of inputs and expected results runs through the same call. The sorting test
 * gets its models from a small helper that fills in just the fields the rules need.
 */
#include "app/features/classes/presentation/class_color_picker.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/presentation/dialogs/rollover_dialog.h"
#include "app/features/classes/presentation/promotion_flow.h"
#include "app/features/classes/presentation/utils/grading_system_change_confirmation.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The id falls back to the name, so classes sharing a name need an explicit id to be told apart.
// An empty subject leaves the field unset instead of storing an empty text.
SchoolClassUIModel classNamed(const char* name, const char* subject = "", const char* id = nullptr)
{
    SchoolClassEntity entity;
    entity.id = QString::fromUtf8(id != nullptr ? id : name);
    entity.name = QString::fromUtf8(name);
    entity.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    entity.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    if (*subject != '\0') {
        entity.subject = QString::fromUtf8(subject);
    }
    return SchoolClassUIModel::fromEntity(entity);
}

// Cards keep one order between sessions: the stream delivers classes in no fixed order, and three
// classes "5a" are told apart by subject, then by id.
TEST(ClassScreenRulesTest, CardsAndChoosersSortInGermanOrderAndClassesOfOneNameBySubject)
{
    const QList<SchoolClassUIModel> delivered{classNamed("b"),
                                              classNamed("5a", "Mathe", "m"),
                                              classNamed("10a"),
                                              classNamed("Ä"),
                                              classNamed("A"),
                                              classNamed("5a", "", "z"),
                                              classNamed("5a", "Deutsch", "d2"),
                                              classNamed("5a", "Deutsch", "d1"),
                                              classNamed("7b")};
    // 7b comes before 10a because numbers compare by value, and Ä follows A directly, where
    // character codes would put it after b.
    const QStringList expected{"5a", "5a Deutsch", "5a Deutsch", "5a Mathe", "7b", "10a", "A", "Ä", "b"};
    // The two classes "5a Deutsch" look alike by title, so only the ids show that d1 precedes d2.
    // The class z comes first although its id is the highest: having no subject ranks before any
    // id is compared.
    const QStringList expectedIds{"z", "d1", "d2", "m", "7b", "10a", "A", "Ä", "b"};
    // Sorts the same classes from both directions. A sort that left equal subjects in their
    // delivered order would put d2 before d1 in the first run and fail.
    QList<SchoolClassUIModel> reversed(delivered.crbegin(), delivered.crend());
    for (const QList<SchoolClassUIModel>& order : {delivered, reversed}) {
        QStringList names;
        QStringList ids;
        for (const SchoolClassUIModel& model : sortedByName(order)) {
            names.append(classTitle(model.entity));
            ids.append(model.id());
        }
        EXPECT_EQ(names, expected);
        EXPECT_EQ(ids, expectedIds);
    }
    EXPECT_EQ(classChoiceLabel(classNamed("7a", "Mathe")), QStringLiteral("7a (Mathe)"));
    EXPECT_EQ(classChoiceLabel(classNamed("7a")), QStringLiteral("7a"));
}

TEST(ClassScreenRulesTest, TheMenusPromotionTargetAndItsYearChoices)
{
    const QStringList available{"26/27", "25/26", "24/25", "23/24"};
    // The target is the viewed year if it lies after the class's year, otherwise the year
    // following the class: 24/25 viewed in 25/26 gives 25/26, but 26/27 viewed in 25/26 gives
    // 27/28. The choices are the available years after the class's year, oldest first, with the
    // target added when it is not among them, as 27/28 is in the sixth row. "Kurs" is no year to
    // compare with, so the viewed year is the target and no available entry is filtered out.
    const struct
    {
        const char* classYear;
        const char* viewed;
        QStringList available;
        const char* target;
        QStringList choices;
    } cases[] = {
        {"24/25", "25/26", {}, "25/26", {"25/26"}},
        {"24/25", "24/25", {}, "25/26", {"25/26"}},
        {"26/27", "25/26", {}, "27/28", {"27/28"}},
        {"24/25", "24/25", available, "25/26", {"25/26", "26/27"}},
        {"24/25", "25/26", available, "25/26", {"25/26", "26/27"}},
        {"24/25", "27/28", available, "27/28", {"25/26", "26/27", "27/28"}},
        {"Kurs", "25/26", {"25/26", "x"}, "25/26", {"25/26", "x"}},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE(std::string(c.classYear) + " viewed " + c.viewed);
        EXPECT_EQ(menuPromotionTarget(QString::fromLatin1(c.classYear), QString::fromLatin1(c.viewed), c.available),
                  (MenuPromotionTarget{QString::fromLatin1(c.target), c.choices}));
    }
}

TEST(ClassScreenRulesTest, YearChoicesOfTheDialogs)
{
    // Change of year: the following year once, the own year never, oldest first.
    EXPECT_EQ(changeYearChoices({"25/26", "24/25"}, QStringLiteral("24/25")), QStringList{"25/26"});
    // Earlier years stay on offer here, unlike in the menu's choices, and 25/26 appears once
    // although it is both offered and the following year.
    EXPECT_EQ(changeYearChoices({"23/24", "24/25", "25/26"}, QStringLiteral("24/25")), (QStringList{"23/24", "25/26"}));
    // Add dialog: the viewed year even when not offered, each once, newest first.
    EXPECT_EQ(addDialogYearChoices({"25/26", "24/25"}, QStringLiteral("22/23")),
              (QStringList{"25/26", "24/25", "22/23"}));
    EXPECT_EQ(addDialogYearChoices({"25/26", "24/25"}, QStringLiteral("24/25")), (QStringList{"25/26", "24/25"}));
    EXPECT_TRUE(isPastYear(QStringLiteral("23/24"), QStringLiteral("24/25")));
    EXPECT_FALSE(isPastYear(QStringLiteral("24/25"), QStringLiteral("24/25")));
    // A label that cannot be read as a year never counts as past.
    EXPECT_FALSE(isPastYear(QStringLiteral("Kurs"), QStringLiteral("24/25")));
    EXPECT_EQ(previousYearLabel(QStringLiteral("25/26")), QStringLiteral("24/25"));
    EXPECT_EQ(previousYearLabel(QStringLiteral("neu")), std::nullopt);
}

TEST(ClassScreenRulesTest, CustomHuesAreRoundedIntoADegreeCircle)
{
    // Rounding comes before wrapping: 359.6 becomes 360 and then 0, whereas wrapping first would
    // leave 360, outside the range 0 to 359. Halves round up, so 12.5 gives 13, and values more
    // than a full turn away still wrap: -361 gives 359 and 725 gives 5.
    const std::pair<double, int> cases[] = {{-1, 359},  {360, 0},    {359.6, 0}, {12.4, 12},
                                            {12.5, 13}, {-361, 359}, {725, 5}};
    for (const auto& [value, hue] : cases) {
        EXPECT_EQ(normalizedHue(value), hue) << value;
    }
}

TEST(ClassScreenRulesTest, ThePickerMarksTakenHuesAndKeepsThemChoosable)
{
    ClassColorPickerModel picker;
    picker.setTakenHues({19, 247});
    const QVariantList choices = picker.choices();
    // One entry for no colour, followed by twelve hues. The count includes the two taken ones,
    // which are marked but not removed.
    ASSERT_EQ(choices.size(), 13);
    EXPECT_FALSE(choices[0].toMap().value(QStringLiteral("value")).isValid());
    EXPECT_EQ(choices[0].toMap().value(QStringLiteral("label")), QStringLiteral("Keine Klassenfarbe (Akzentfarbe)"));
    QList<int> taken;
    // Skips the first entry, which has no hue value.
    for (const QVariant& choice : choices.mid(1)) {
        const QVariantMap map = choice.toMap();
        if (map.value(QStringLiteral("taken")).toBool()) {
            taken.append(map.value(QStringLiteral("value")).toInt());
        }
    }
    EXPECT_EQ(taken, (QList<int>{19, 247}));
    EXPECT_EQ(choices[1].toMap().value(QStringLiteral("label")), QStringLiteral("Klassenfarbe Rot"));
    EXPECT_EQ(choices[12].toMap().value(QStringLiteral("label")), QStringLiteral("Klassenfarbe Rosa"));
    // A name made only of spaces counts as empty, so the preview falls back to its general title.
    picker.setName(QStringLiteral("   "));
    EXPECT_EQ(picker.previewTitle(), QStringLiteral("Klasse"));
    picker.setName(QStringLiteral("7b"));
    EXPECT_EQ(picker.previewTitle(), QStringLiteral("7b"));
}

TEST(ClassScreenRulesTest, RolloverTextsAndAnswers)
{
    // With no class to take over, the text is a single paragraph; the offer to promote is a second
    // one, read below with value(1), which yields an empty string instead of failing when it is
    // missing.
    const RolloverDialogModel none(QStringLiteral("25/26"), 0, QStringLiteral("24/25"));
    EXPECT_EQ(none.title(), QStringLiteral("Neues Schuljahr 25/26"));
    EXPECT_EQ(none.paragraphs(),
              QStringList{"Die App zeigt jetzt das Schuljahr 25/26. Deine bisherigen Klassen bleiben unter dem "
                          "Jahres-Umschalter in der Klassenübersicht erreichbar."});
    const RolloverDialogModel one(QStringLiteral("25/26"), 1, QStringLiteral("24/25"));
    EXPECT_EQ(one.paragraphs().value(1), QStringLiteral("Deine Klasse aus 24/25 kannst du jetzt mit Namensliste, "
                                                        "Einstellungen und Sitzplan übernehmen. Noten bleiben im alten "
                                                        "Jahr."));
    const RolloverDialogModel three(QStringLiteral("25/26"), 3, QStringLiteral("24/25"));
    EXPECT_TRUE(three.paragraphs().value(1).startsWith(QStringLiteral("Deine 3 Klassen aus 24/25 kannst du")));

    // Closing the dialog without an answer (nullopt) never promotes: it counts as understood when
    // there was nothing to promote, and as later when there was.
    const struct
    {
        std::optional<QVariant> closedWith;
        bool canPromote;
        RolloverChoice answer;
    } cases[] = {
        {std::nullopt, false, RolloverChoice::understood},           {std::nullopt, true, RolloverChoice::later},
        {QVariant("understood"), false, RolloverChoice::understood}, {QVariant("later"), true, RolloverChoice::later},
        {QVariant("promote"), true, RolloverChoice::promote},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rolloverAnswer(c.closedWith, c.canPromote), c.answer);
    }
}

TEST(ClassScreenRulesTest, CountedTexts)
{
    EXPECT_EQ(promotionDoneText(PromotionReceipt{"25/26", {"a"}, {}}), QStringLiteral("1 Klasse in 25/26 übernommen."));
    // Both lists of the receipt count towards the total: two in the first and one in the second
    // make three.
    EXPECT_EQ(promotionDoneText(PromotionReceipt{"25/26", {"a", "b"}, {"c"}}),
              QStringLiteral("3 Klassen in 25/26 übernommen."));
    EXPECT_EQ(classCountText(1, QStringLiteral(" mit Namensliste, Einstellungen und Sitzplan")),
              QStringLiteral("1 Klasse mit Namensliste, Einstellungen und Sitzplan"));
    EXPECT_TRUE(
        gradingSystemChangeMessage(4).startsWith(QStringLiteral("4 Noten wurden im bisherigen System erfasst.")));
}

}  // namespace
}  // namespace sorvantik
