#pragma once

namespace sorvantik {

class Router;

// The timetable work area of the main navigation, its first tab.
void registerTimetablePages(Router& router);

}  // namespace sorvantik
