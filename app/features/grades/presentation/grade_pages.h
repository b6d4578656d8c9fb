#pragma once

namespace sorvantik {

class Router;

// The grading screens' pages: quick grading ("QuickGradingScreen") and quick assessment grading
// ("QuickAssessmentGradingScreen").
void registerGradePages(Router& router);

}  // namespace sorvantik
