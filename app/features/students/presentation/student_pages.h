#pragma once

namespace sorvantik {

class Router;

// The pupil screens' pages: the class details ("StudentListScreen") and a pupil's detail page
// ("StudentDetailScreen").
void registerStudentPages(Router& router);

}  // namespace sorvantik
