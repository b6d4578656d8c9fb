# Every library folder is one static library of all the .cpp files directly inside it;
# its tests/ folder (if any) is one GoogleTest binary. Adding a file needs no CMake edit.
#
#   sorvantik_add_library(<name> [APP_AREA] [DIRS <dir>...] [LIBS <public deps>...] [PRIVATE_LIBS ...])
# DIRS lists the source folders (default: the current one; subfolders are not searched).
# APP_AREA libraries are linked whole into libsorvantik_app.so (their QML types and
# static registrations must not be dropped by the linker).
#   sorvantik_add_tests(<name> [DIR <dir>] [LIBS <deps>...])
function(sorvantik_add_library name)
  cmake_parse_arguments(A "APP_AREA" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(_srcs "")
  foreach(_dir IN LISTS A_DIRS)
    if(NOT IS_ABSOLUTE "${_dir}")
      set(_dir "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}")
    endif()
    file(GLOB _dir_srcs CONFIGURE_DEPENDS "${_dir}/*.cpp" "${_dir}/*.h")
    list(APPEND _srcs ${_dir_srcs})
  endforeach()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(A_APP_AREA)
    set_property(GLOBAL APPEND PROPERTY SORVANTIK_APP_AREAS ${name})
  endif()
endfunction()

function(sorvantik_add_tests name)
  if(NOT SORVANTIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} sorvantik_test_main GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # PRE_TEST: discovery runs under ctest's environment, not at build time.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

if(SORVANTIK_BUILD_TESTS)
  include(GoogleTest)
  # One shared main: a QApplication (QtCharts and the print dialog need it), offscreen by default.
  add_library(sorvantik_test_main STATIC "${CMAKE_CURRENT_LIST_DIR}/../tests/support/test_main.cpp")
  target_include_directories(sorvantik_test_main PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(sorvantik_test_main PUBLIC Qt6::Widgets QCoro6::Core GTest::gtest)
  if(SORVANTIK_SANITIZE)
    # Leaks that third-party libraries keep for their lifetime are listed there, each by library.
    target_compile_definitions(sorvantik_test_main PRIVATE
      SORVANTIK_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
  endif()
endif()
