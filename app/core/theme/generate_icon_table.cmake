# Writes the table of Material Icons names and code points from the font package's SCSS list.
#   cmake -DINPUT=<_variables.scss> -DOUTPUT=<header> -P generate_icon_table.cmake
file(STRINGS "${INPUT}" _lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?$")
list(LENGTH _lines _count)
if(_count LESS 1000)
  message(FATAL_ERROR "Die Liste der Material-Icons in ${INPUT} ist unvollständig (${_count} Einträge)")
endif()
set(_body "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?$" "    {\"\\1\", 0x\\2}," _entry "${_line}")
  string(APPEND _body "${_entry}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the code-point list of fonts-material-design-icons-iconfont; do not edit.
#pragma once

#include <array>
#include <string_view>

namespace sorvantik::material_icons {

struct Entry
{
    std::string_view name;
    char32_t codePoint;
};

inline constexpr std::array<Entry, ${_count}> table{{
${_body}}};

}  // namespace sorvantik::material_icons
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
