/*
 * Supplies test classes as an ExcelBuildConfig, the input of the sheet builder. The constructor
 * makes a small class, the helpers append assessments, grades, statuses and markers to the
 * config's lists, and tests set the remaining fields directly. An assessment has to be added
 * before its grades, because a grade takes its date and semester from it. rowOf and cell read a
 * built sheet by pupil and column title, so tests need no column numbers. busyClass fills a large
 * class with the same helpers.
 */
#pragma once

#include "app/features/export/class_sheet.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/student_event_registry.h"

#include <QStringList>

namespace sorvantik::test {

// A class 5a of the school year 24/25 (first half-year to 31 January) with two pupils, Anna Zorn
// and Bert Adler, and the helpers to give them grades, statuses and markers.
struct ClassSheetFixture
{
    ClassSheetFixture()
        : config{.yearConfig = SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE"))}
    {
        config.schoolClass.id = QStringLiteral("c1");
        config.schoolClass.name = QStringLiteral("5a");
        config.schoolClass.schoolYear = QStringLiteral("24/25");
        config.schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
        config.schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
        config.terminology = Terminology::forCountry(QStringLiteral("DE"));
        // Zorn stands before Adler here, so a sheet that lists Adler first has been sorted and not
        // just copied.
        config.students = {pupil(anna, QStringLiteral("Anna"), QStringLiteral("Zorn")),
                           pupil(bert, QStringLiteral("Bert"), QStringLiteral("Adler"))};
    }

    // The class id is fixed to c1; a caller that builds another class has to overwrite it, as
    // busyClass does.
    static StudentEntity pupil(const QString& id, const QString& first, const QString& last)
    {
        StudentEntity student;
        student.id = id;
        student.classId = QStringLiteral("c1");
        student.firstName = first;
        student.lastName = last;
        return student;
    }

    // The reference points into config.assessments, so use it before the next assessment is added,
    // which may move the list's memory. The semester is stored as given and not compared with the
    // date.
    AssessmentEntity& addAssessment(const QString& id, const QString& name, CalendarDay date, int semester)
    {
        AssessmentEntity assessment;
        assessment.id = id;
        assessment.classId = QStringLiteral("c1");
        assessment.name = name;
        assessment.date = date;
        assessment.semester = semester;
        config.assessments.append(assessment);
        return config.assessments.last();
    }

    // An unknown assessment id adds no grade and reports nothing. The grade's id joins both ids,
    // s-bert and a1 to s-berta1, so a second grade for the same pair would repeat it.
    void grade(const QString& student, const QString& assessmentId, const char* value)
    {
        for (const AssessmentEntity& assessment : config.assessments) {
            if (assessment.id == assessmentId) {
                GradeEntity grade;
                grade.id = student + assessmentId;
                grade.studentId = student;
                grade.assessmentId = assessmentId;
                grade.date = assessment.date;
                grade.semester = assessment.semester;
                grade.value = Decimal::parse(QString::fromLatin1(value));
                config.grades.append(grade);
            }
        }
    }

    // A grade without an assessment, which makes it the participation grade of that day. The
    // semester keeps its default, as it is not set here.
    void dayGrade(const QString& student, CalendarDay day, const char* value)
    {
        GradeEntity grade;
        grade.id = student + day.toIso();
        grade.studentId = student;
        grade.date = day;
        grade.value = Decimal::parse(QString::fromLatin1(value));
        config.grades.append(grade);
    }

    // The id is made of pupil and day, so two statuses of one pupil on the same day would share
    // it.
    void status(const QString& student, CalendarDay day, const AbsenceType& type,
                std::optional<double> minutes = std::nullopt)
    {
        config.statuses.append(DailyStudentStatusEntity{student + day.toIso(), student, day, type, minutes, {}});
    }

    // The type's id is part of the marker's id, so missing homework and missing material on one
    // day stay distinct.
    void marker(const QString& student, CalendarDay day, const StudentEventType& type)
    {
        config.events.append(StudentEventEntity{student + day.toIso() + type.id, student, day, type, {}});
    }

    // The row of a pupil by the name in its first cell.
    QList<SheetCell> rowOf(const ClassSheet& sheet, const QString& name) const
    {
        for (const QList<SheetCell>& row : sheet.rows) {
            if (!row.isEmpty() && row.first() == SheetCell(name)) {
                return row;
            }
        }
        // For an unknown name the row is empty, and cell then answers with its placeholder text
        // instead of reading past the end.
        return {};
    }

    // The cell under a header title in a pupil's row.
    static SheetCell cell(const ClassSheet& sheet, const QList<SheetCell>& row, const QString& title)
    {
        // Row 1 is the header below the title; a sheet without it is treated as having an empty
        // one. indexOf finds the leftmost column of that title.
        const qsizetype column = sheet.rows.value(1).indexOf(SheetCell(title));
        return column < 0 || column >= row.size() ? SheetCell(QStringLiteral("<keine Spalte>")) : row[column];
    }

    // The ids are const, so a fixture can be copied but not assigned to.
    const QString anna = QStringLiteral("s-anna");
    const QString bert = QStringLiteral("s-bert");
    ExcelBuildConfig config;
};

// A busy class of 24/25: 30 pupils, 60 graded assessments, and a school year of day entries (a
// participation grade every third weekday, lateness every tenth, a missing homework every seventh).
// Its ids start with the class id, so several of them fit in one account.
inline ExcelBuildConfig busyClass(const QString& classId = QStringLiteral("c1"),
                                  const QString& name = QStringLiteral("5a"))
{
    ClassSheetFixture f;
    f.config.schoolClass.id = classId;
    f.config.schoolClass.name = name;
    // Removes the constructor's Anna and Bert, whose class id is c1 whatever classId says.
    f.config.students.clear();
    QStringList ids;
    for (int p = 0; p < 30; ++p) {
        ids.append(QStringLiteral("%1-s%2").arg(classId).arg(p));
        StudentEntity pupil = ClassSheetFixture::pupil(ids.last(), QStringLiteral("Vorname%1").arg(p),
                                                       QStringLiteral("Nachname%1").arg(p));
        pupil.classId = classId;
        f.config.students.append(pupil);
    }
    const CalendarDay first = CalendarDay::of(2024, 8, 1);
    for (int a = 0; a < 60; ++a) {
        const QString id = QStringLiteral("%1-a%2").arg(classId).arg(a);
        // One assessment every six days, weekends included. The last one, a = 59, falls 354 days
        // after the first, on 21 July 2025, still within the range of the day entries below.
        const CalendarDay date = first.addDays(a * 6);
        f.addAssessment(id, QStringLiteral("Arbeit %1").arg(a), date, f.config.yearConfig.semesterOf(date)).classId =
            classId;
        for (const QString& pupil : ids) {
            f.grade(pupil, id, a % 2 == 0 ? "2" : "3.5");
        }
    }
    // Counts weekdays from 1 and leaves weekends out. The year from 1 August 2024 to 31 July 2025
    // has 261 of them, which gives a pupil 87 participation grades, 26 latenesses and 37 missing
    // homeworks. Some fall together: weekday 21 brings both a grade and a missing homework.
    int weekday = 0;
    for (CalendarDay day = first; day <= CalendarDay::of(2025, 7, 31); day = day.addDays(1)) {
        if (day.weekday() > 5) {
            continue;
        }
        ++weekday;
        for (const QString& pupil : ids) {
            if (weekday % 3 == 0) {
                f.dayGrade(pupil, day, "2");
            }
            if (weekday % 10 == 0) {
                f.status(pupil, day, AbsenceRegistry::late(), 7.5);
            }
            if (weekday % 7 == 0) {
                f.marker(pupil, day, StudentEventRegistry::homeworkMissing());
            }
        }
    }
    return f.config;
}

}  // namespace sorvantik::test
