#pragma once

namespace sorvantik {

class Router;

// The pupil screens' pages: the class details ("StudentListScreen").
void registerStudentPages(Router& router);

}  // namespace sorvantik
