#pragma once

#include "server/webuntis/stand_in/untis_school.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace sorvantik::server {

// A fixture file: {"schools": [school, …]}. Throws std::invalid_argument for one it cannot read.
std::vector<UntisSchool> schoolsOfFixture(const nlohmann::ordered_json& fixture);
std::vector<UntisSchool> schoolsOfFixtureFile(const QString& path);

}  // namespace sorvantik::server
