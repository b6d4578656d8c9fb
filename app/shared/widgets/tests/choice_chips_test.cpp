/*
 * Checks the choice widgets from model to screen: which grading systems a menu offers for a
 * country and a purpose, how a chip row matches its selected value, and what both report when used
 * in QML. The model tests call the C++ classes directly. The view test then drives real clicks and
 * keys through a window and reads back the values its QML handlers collected, including the way a
 * picked system returns to the dropdown through its `value` binding.
 */
#include "app/shared/widgets/inputs/choice_chip_item.h"
#include "app/shared/widgets/inputs/choice_chip_row_model.h"
#include "app/shared/widgets/inputs/grading_system_dropdown_model.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Keeps a reference to the global registration function, so that the linker does not drop the QML
// types the view test imports.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

// Reduces the menu to its ids for comparison and checks on the way that each entry points at the
// system its value names. EXPECT works in a helper with a return value; ASSERT would need a void
// one.
QStringList ids(const QList<GradingSystemMenuItem>& items)
{
    QStringList values;
    for (const GradingSystemMenuItem& item : items) {
        values.append(item.value);
        EXPECT_EQ(item.system->id(), item.value);
    }
    return values;
}

TEST(GradingSystemDropdownTest, MenuItemsPerCountryAndPurposeKeepTheCurrentSystemLast)
{
    using P = GradingSystemPurpose;
    struct Case
    {
        P purpose;
        const char* country;
        const char* current;
        QStringList expected;
    };
    // The symbol scales follow the four number systems in the participation menus, so those hold
    // six entries where an exam menu holds four.
    const QStringList symbols{"fuenf_stufen", "drei_stufen"};
    const Case cases[] = {
        {P::exam, "DE", "", {"noten_1_6", "noten_tendenz", "punkte_0_15", "percent"}},
        {P::participation, "DE", "", QStringList{"noten_1_6", "noten_tendenz", "punkte_0_15", "percent"} + symbols},
        {P::exam, "AT", "", {"noten_at_1_5", "noten_at_1_5_tendenz", "punkte_0_15", "percent"}},
        {P::exam, "CH", "", {"noten_ch_1_6", "noten_ch_1_6_viertel", "punkte_0_15", "percent"}},
        {P::participation, "CH", "",
         QStringList{"noten_ch_1_6", "noten_ch_1_6_viertel", "punkte_0_15", "percent"} + symbols},
        // The Austrian participation menu keeps a German system the class still uses, last.
        {P::participation, "AT", "noten_1_6",
         QStringList{"noten_at_1_5", "noten_at_1_5_tendenz", "punkte_0_15", "percent"} + symbols
             + QStringList{"noten_1_6"}},
        // Exams never offer a symbol scale unless it is the current one.
        {P::exam, "DE", "drei_stufen", {"noten_1_6", "noten_tendenz", "punkte_0_15", "percent", "drei_stufen"}},
        {P::exam, "DE", "unbekannt", {"noten_1_6", "noten_tendenz", "punkte_0_15", "percent"}},
    };
    // A current id that no system has adds nothing: `unbekannt` leaves the four German exam
    // entries as they are.
    for (const Case& c : cases) {
        EXPECT_EQ(ids(GradingSystemDropdownModel::menuItems(c.purpose, QString::fromLatin1(c.country),
                                                            QString::fromLatin1(c.current))),
                  c.expected)
            << c.country << " " << c.current;
    }
}

TEST(GradingSystemDropdownTest, LabelAndChosenEntryUnknownIdsShowNothingChosen)
{
    GradingSystemDropdownModel model;
    model.setCountry(QStringLiteral("AT"));
    model.setPurpose(QStringLiteral("participation"));
    EXPECT_EQ(model.fieldLabel(), QStringLiteral("System für Mitarbeit"));
    model.setValue(QStringLiteral("noten_1_6"));
    // The Austrian participation menu has six entries of its own; the German system is added as
    // the seventh, so the index is 6.
    EXPECT_EQ(model.currentIndex(), model.entries().size() - 1);
    EXPECT_EQ(model.idAt(model.currentIndex()), QStringLiteral("noten_1_6"));
    model.setValue(QStringLiteral("gibt_es_nicht"));
    EXPECT_EQ(model.currentIndex(), -1);
    // The index for nothing chosen can be passed straight back and gives an empty id.
    EXPECT_EQ(model.idAt(-1), QString());
    model.setPurpose(QStringLiteral("exam"));
    EXPECT_EQ(model.fieldLabel(), QStringLiteral("System für Leistungen"));
    // A label set explicitly wins over the one derived from the purpose.
    model.setLabel(QStringLiteral("Notensystem"));
    EXPECT_EQ(model.fieldLabel(), QStringLiteral("Notensystem"));
    const QVariantMap first = model.entries().front().toMap();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Noten (1–5, 1 = beste)"));
    EXPECT_FALSE(first.value("description").toString().isEmpty());
}

TEST(ChoiceChipRowModelTest, SelectionByValueAndOnlyEnabledChipsReport)
{
    ChoiceChipRowModel model;
    // Items may come as C++ structs in a variant or as maps, the form QML literals take; one list
    // can mix both.
    model.setItems({QVariant::fromValue(ChoiceChipItem{QStringLiteral("a"), QStringLiteral("A"), {}, true, {}}),
                    QVariantMap{{QStringLiteral("value"), 2}, {QStringLiteral("label"), QStringLiteral("Zwei")}},
                    QVariantMap{{QStringLiteral("value"), 3},
                                {QStringLiteral("label"), QStringLiteral("Drei")},
                                {QStringLiteral("enabled"), false}}});
    const auto selectedFlags = [&model] {
        QList<bool> flags;
        for (const QVariant& flag : model.selection()) {
            flags.append(flag.toBool());
        }
        return flags;
    };
    EXPECT_EQ(selectedFlags(), QList<bool>({false, false, false}));  // nothing selected
    // A double selects the chip whose value is the int 2, because numbers from QML may arrive as
    // either type.
    model.setSelected(2.0);
    EXPECT_EQ(selectedFlags(), QList<bool>({false, true, false}));
    model.setSelected(QStringLiteral("a"));
    EXPECT_EQ(selectedFlags(), QList<bool>({true, false, false}));
    // A value no chip has clears the selection instead of keeping the last one.
    model.setSelected(QStringLiteral("z"));
    EXPECT_EQ(selectedFlags(), QList<bool>({false, false, false}));
    EXPECT_TRUE(model.choosable(0));
    // This map has no `enabled` key, which counts as enabled.
    EXPECT_TRUE(model.choosable(1));
    EXPECT_FALSE(model.choosable(2));
    // Index 3 is one past the last of the three chips and is refused, not read.
    EXPECT_FALSE(model.choosable(3));
    EXPECT_EQ(model.valueAt(1), QVariant(2));
    EXPECT_TRUE(model.chips()[1].toMap().value("enabled").toBool());

    // A caller's binding that hands over an equal list of maps again (as QML does) keeps the chips.
    const QVariantList fromQml{
        QVariantMap{{QStringLiteral("value"), 2}, {QStringLiteral("label"), QStringLiteral("Zwei")}},
        QVariantMap{{QStringLiteral("value"), 3}, {QStringLiteral("label"), QStringLiteral("Drei")}}};
    model.setItems(fromQml);
    // The spy is attached after the first `setItems`, so that change is not counted; the equal
    // list must then add 0 and the shorter one 1.
    QSignalSpy itemsChanged(&model, &ChoiceChipRowModel::itemsChanged);
    model.setItems(fromQml);
    EXPECT_EQ(itemsChanged.size(), 0);
    model.setItems(fromQml.mid(1));
    EXPECT_EQ(itemsChanged.size(), 1);
}

TEST(ChoiceChipsViewTest, TheSelectedChipReportsAgainADisabledOneNothingAndTheDropdownPicks)
{
    test::QmlView qml(QSize(600, 400));
    // The handlers assign a new array made by `concat`, since pushing into a `var` property would
    // not notify its bindings. `selected` stays 2 throughout, because the handler does not write
    // it.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Column {
    property var reported: []
    property string system: "gibt_es_nicht"
    property var picks: []
    width: 600
    ChoiceChipRow {
        objectName: "chips"
        width: 600
        items: [ { value: 1, label: "Eins" }, { value: 2, label: "Zwei" }, { value: 3, label: "Drei", enabled: false } ]
        selected: 2
        onSelect: (value) => parent.reported = parent.reported.concat([value])
    }
    ChoiceChipRow {
        objectName: "plain"
        width: 600
        items: [ { value: "x", label: "X" } ]
    }
    GradingSystemDropdown {
        objectName: "dropdown"
        width: 300
        purpose: "participation"
        country: "AT"
        value: parent.system
        onChanged: (id) => { parent.picks = parent.picks.concat([id]); parent.system = id }
    }
}
)")));
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    QQuickItem* chipsRow = qml.find(QStringLiteral("chips"));
    QList<QQuickItem*> chips;
    // A std::function lets the lambda call itself. It walks the visual children depth first, so
    // the chips come out in the order of the row.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == u"choiceChip") {
            chips.append(item);
        }
        for (QQuickItem* child : item->childItems()) {
            collect(child);
        }
    };
    collect(chipsRow);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_TRUE(chips[1]->property("selected").toBool());
    EXPECT_FALSE(chips[0]->property("selected").toBool());
    // 8 apart on a line.
    EXPECT_DOUBLE_EQ(chips[1]->mapToItem(chipsRow, QPointF()).x(),
                     chips[0]->mapToItem(chipsRow, QPointF()).x() + chips[0]->width() + 8);
    // The caption may be missing or merely hidden; either is right for a row without one.
    EXPECT_TRUE(test::findItem(chipsRow, QStringLiteral("choiceChipCaption")) == nullptr
                || !test::findItem(chipsRow, QStringLiteral("choiceChipCaption"))->isVisible());

    test::click(chips[1]);
    test::click(chips[1]);
    test::click(chips[2]);
    test::click(chips[0]);
    // Two clicks on the selected chip report 2 twice, the disabled chip adds nothing, and the
    // first chip adds 1.
    EXPECT_EQ(qml.root()->property("reported").toList(), QVariantList({2, 2, 1}));
    // The disabled label is drawn at 45 percent opacity; the tolerance allows for the rounding of
    // stored colour channels.
    EXPECT_NEAR(test::findItem(chips[2], QStringLiteral("choiceChipLabel"))->property("color").value<QColor>().alphaF(),
                0.45, 0.01);
    // Keys reach the chips too: Tab goes on to the next chip, Space and Return choose it.
    chips[0]->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml.view(), Qt::Key_Tab);
    // Stops here if the focus went elsewhere, as the next keys would reach the wrong item.
    ASSERT_EQ(qml.view().activeFocusItem(), chips[1]);
    test::key(qml.view(), Qt::Key_Space);
    test::key(qml.view(), Qt::Key_Return);
    EXPECT_EQ(qml.root()->property("reported").toList(), QVariantList({2, 2, 1, 2, 2}));

    // A row without a caption starts with its chips.
    QQuickItem* plain = qml.find(QStringLiteral("plain"));
    QQuickItem* plainCaption = test::findItem(plain, QStringLiteral("choiceChipCaption"));
    EXPECT_FALSE(plainCaption->isVisible());

    QQuickItem* dropdown = qml.find(QStringLiteral("dropdown"));
    // The id in `system` is unknown, so no entry is current and the shown text is empty while the
    // label still stands.
    EXPECT_EQ(dropdown->property("currentIndex").toInt(), -1);
    EXPECT_EQ(test::findItem(dropdown, QStringLiteral("gradingSystemShown"))->property("text").toString(), QString());
    EXPECT_EQ(test::findItem(dropdown, QStringLiteral("gradingSystemLabel"))->property("text").toString(),
              QStringLiteral("System für Mitarbeit"));
    test::click(dropdown);
    QQuickItem* entry = nullptr;
    // The entries belong to a popup, which is not a child of the dropdown, hence the search
    // through the window. It is polled until it has a height, since a click needs an area to hit.
    ASSERT_TRUE(test::waitUntil([&] {
        entry = qml.findInWindow(QStringLiteral("gradingSystemEntry"));
        return entry != nullptr && entry->isVisible() && entry->height() > 0;
    }));
    test::click(entry);
    // The first entry found is the first of the Austrian menu. The handler writes its id to
    // `system`, and the binding on `value` brings the name into the field.
    EXPECT_EQ(qml.root()->property("picks").toList(), QVariantList({QStringLiteral("noten_at_1_5")}));
    qml.render();
    EXPECT_EQ(test::findItem(dropdown, QStringLiteral("gradingSystemShown"))->property("text").toString(),
              QStringLiteral("Noten (1–5, 1 = beste)"));
}

}  // namespace
}  // namespace sorvantik
