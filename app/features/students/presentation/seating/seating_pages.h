#pragma once

namespace sorvantik {

class Router;

// The seating plan's page ("SeatingPlanScreen").
void registerSeatingPages(Router& router);

}  // namespace sorvantik
