#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace sorvantik {

// Called by the settings reader whenever a stored setting cannot be decoded and the key's
// default applies instead.
using SettingsProblemHook = std::function<void(const QString& key, std::exception_ptr error)>;

void setSettingsProblemHook(SettingsProblemHook hook);
// Hands the problem to the installed hook; nothing without one.
void reportSettingsProblem(const QString& key, std::exception_ptr error);

// Installs, for the whole process, the hook that logs each such problem as a warning.
void wireSettingsProblemLog();

}  // namespace sorvantik
