#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/classes/school_class_ui_model.h"

#include <QString>

#include <optional>

namespace sorvantik {

// A class named alone (a screen's title, a menu's title, an export's title and file): the name and,
// when it has one, its subject, so that three classes "5a" are told apart ("5a Mathe").
QString classTitle(const QString& name, const std::optional<QString>& subject);
QString classTitle(const SchoolClassEntity& schoolClass);

// The order of classes wherever a list of them is shown: the name in German order, then the
// subject, then the id, so classes of one name keep their places from one session to the next.
bool classListLess(const SchoolClassEntity& a, const SchoolClassEntity& b);
bool classListLess(const SchoolClassUIModel& a, const SchoolClassUIModel& b);

}  // namespace sorvantik
