#pragma once

#include "app/features/export/full_export_data.h"

#include <nlohmann/json_fwd.hpp>

namespace sorvantik {

// "daten.json" of the full export: format "sorvantik-export" version 3, German keys in a fixed
// order, every optional value written (null when missing). Pure.
nlohmann::ordered_json buildFullExportJson(const FullExportData& data);

// The file's bytes: two spaces per level, UTF-8.
QByteArray encodeFullExportJson(const nlohmann::ordered_json& json);

}  // namespace sorvantik
