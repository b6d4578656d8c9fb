/*
 * Works out year choices, class orders and display texts from the arguments alone, keeping no
 * state. Years are compared by the start year of the parsed label, while lists of labels are
 * sorted as plain text. A label that does not parse is no error: each function has its own answer
 * for it.
 */
#include "app/features/classes/presentation/class_screen_rules.h"

#include "packages/class_register/classes/class_naming.h"
#include "packages/core/school_year/school_year_label.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

int startYearOr(const QString& label, int fallback)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    return parsed ? parsed->startYear : fallback;
}

QStringList uniqueSorted(QStringList labels, bool descending)
{
    // Text order equals year order only while the labels share one format that begins with the
    // start year.
    labels.removeDuplicates();
    std::sort(labels.begin(), labels.end());
    if (descending) {
        std::reverse(labels.begin(), labels.end());
    }
    return labels;
}

}  // namespace

std::optional<QString> previousYearLabel(const QString& label)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->previous().label();
}

bool isPastYear(const QString& chosen, const QString& current)
{
    const std::optional<SchoolYearLabel> a = SchoolYearLabel::tryParse(chosen);
    const std::optional<SchoolYearLabel> b = SchoolYearLabel::tryParse(current);
    // If either label does not parse, the answer is false.
    return a && b && a->startYear < b->startYear;
}

QStringList addDialogYearChoices(const QStringList& available, const QString& year)
{
    QStringList labels = available;
    labels.append(year);
    return uniqueSorted(labels, true);
}

QStringList changeYearChoices(const QStringList& available, const QString& classYear)
{
    QStringList labels = available;
    if (const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(classYear)) {
        labels.append(parsed->next().label());
    }
    // The available labels may contain the class's own year, so it is removed after the next year
    // was added. An unparsable class year adds nothing but is still removed.
    labels.removeAll(classYear);
    return uniqueSorted(labels, false);
}

MenuPromotionTarget menuPromotionTarget(const QString& classYear, const QString& viewedYear,
                                        const QStringList& available)
{
    const std::optional<SchoolYearLabel> own = SchoolYearLabel::tryParse(classYear);
    const std::optional<SchoolYearLabel> viewed = SchoolYearLabel::tryParse(viewedYear);
    QString target;
    // A class from 2023 viewed in 2025 goes to 2025; viewed in 2023, it goes to the following
    // year, 2024.
    if (own && viewed && own->startYear < viewed->startYear) {
        target = viewedYear;
    } else {
        target = own ? own->next().label() : viewedYear;
    }
    QStringList choices{target};
    for (const QString& label : available) {
        // The fallback 0 drops labels that do not parse, since no start year lies below it. If the
        // class's own year does not parse, there is nothing to compare with and every label stays.
        if (!own || startYearOr(label, 0) > own->startYear) {
            choices.append(label);
        }
    }
    return {target, uniqueSorted(choices, false)};
}

QList<SchoolClassUIModel> sortedByName(QList<SchoolClassUIModel> classes)
{
    // std::sort is not stable, so classes that `classListLess` treats as equal may come out in
    // either order.
    std::sort(classes.begin(), classes.end(),
              [](const SchoolClassUIModel& a, const SchoolClassUIModel& b) { return classListLess(a, b); });
    return classes;
}

bool systemsMatch(const SchoolClassEntity& a, const SchoolClassEntity& b)
{
    // Both entities must have both systems set, as the pointers are dereferenced unchecked.
    return a.examGradingSystem->id() == b.examGradingSystem->id()
           && a.participationSystem->id() == b.participationSystem->id();
}

QString classChoiceLabel(const SchoolClassUIModel& schoolClass)
{
    return schoolClass.subject.isEmpty() ? schoolClass.name
                                         : schoolClass.name + QStringLiteral(" (") + schoolClass.subject + u')';
}

int normalizedHue(double value)
{
    const long long rounded = std::llround(value);
    // The remainder keeps the sign in C++, hence the added 360: -10 gives -10, then 350, while 360
    // gives 0.
    return int(((rounded % 360) + 360) % 360);
}

QString classCountText(qsizetype count, const QString& rest)
{
    // Zero takes the plural, and `rest` must bring its own leading space.
    return count == 1 ? QStringLiteral("1 Klasse") + rest : QString::number(count) + QStringLiteral(" Klassen") + rest;
}

}  // namespace sorvantik
