#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/classes/school_class_ui_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// The decisions of the class screens that need no view: year choices, orders and texts.

// The label one year before (both parts one smaller); none when the label does not parse.
std::optional<QString> previousYearLabel(const QString& label);
// Both labels parse and `chosen` starts before `current`.
bool isPastYear(const QString& chosen, const QString& current);
// The year choices of the add dialog: the available labels plus `year`, each once, newest first.
QStringList addDialogYearChoices(const QStringList& available, const QString& year);
// The change-year choices: the available labels plus the year after the class's, without the
// class's own, oldest first.
QStringList changeYearChoices(const QStringList& available, const QString& classYear);

// Where the menu's promotion of one class goes, and what else it may choose.
struct MenuPromotionTarget
{
    QString target;
    // Ascending, each once, the target among them.
    QStringList choices;

    friend bool operator==(const MenuPromotionTarget&, const MenuPromotionTarget&) = default;
};
MenuPromotionTarget menuPromotionTarget(const QString& classYear, const QString& viewedYear,
                                        const QStringList& available);

// Cards and choosers list classes in the German order of `classListLess` (5a before 10a, A before b,
// classes of one name by subject).
QList<SchoolClassUIModel> sortedByName(QList<SchoolClassUIModel> classes);
// Same exam and same participation system (by id).
bool systemsMatch(const SchoolClassEntity& a, const SchoolClassEntity& b);
// A chooser entry: the name, and the subject in round brackets when there is one.
QString classChoiceLabel(const SchoolClassUIModel& schoolClass);

// A hue from the hue dialog: to the nearest whole degree, brought into 0 to 359.
int normalizedHue(double value);

// "1 Klasse …" or "<n> Klassen …" with the rest of the sentence.
QString classCountText(qsizetype count, const QString& rest);

}  // namespace sorvantik
