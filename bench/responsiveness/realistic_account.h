#pragma once

#include <QByteArray>

namespace sorvantik::bench {

// What a teacher's account holds after a school year.
struct RealisticAccountSize
{
    int classes = 12;
    int pupilsPerClass = 30;
    int assessmentsPerClass = 40;
    // Weekdays of the last year; about seven in ten of them carry a participation grade.
    int dailyEntryDays = 365;
};

struct RealisticAccountCounts
{
    int classes = 0;
    int pupils = 0;
    int grades = 0;
};

// Fills the local database of the current data folder (XDG_DATA_HOME and the application's name)
// with classes of the current school year, their pupils, assessments with a grade per pupil, and
// daily participation grades, every field encrypted under `dek` as the app encrypts it (classes that
// were there before stay as they are). The
// database must already be the app's (made by a first sign-in of the same account). The account
// counts as synchronised: the outbox is left empty.
RealisticAccountCounts fillRealisticAccount(const QByteArray& dek, RealisticAccountSize size = {});

}  // namespace sorvantik::bench
