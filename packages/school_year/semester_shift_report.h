#pragma once

namespace sorvantik {

// What moving the end of the first half-year would change, counted before it is stored.
struct SemesterShiftReport
{
    // Daily participation grades that would fall into the other half-year.
    int shiftedParticipationCount = 0;
    // Assessments whose stored half-year differs from that of their date under the new bounds;
    // they keep their stored half-year.
    int mismatchedAssessmentCount = 0;

    friend bool operator==(const SemesterShiftReport&, const SemesterShiftReport&) = default;
};

}  // namespace sorvantik
