# How a folder becomes a target, and how its tests/ folder joins its layer's test program.
#
#   sorvantik_add_library(<name> [APP_AREA [NARROW_HEADERS]] [DIRS <dir>...] [LIBS <public deps>...]
#                         [PRIVATE_LIBS ...])
# Builds the .cpp files directly inside each of DIRS (default: the current folder; subfolders are
# not searched). The kind follows from what the folder is:
#   - a folder without .cpp files: an INTERFACE library;
#   - otherwise a STATIC library.
# An App area (APP_AREA, named sorvantik_app_<area>) is linked whole, once, into
# libsorvantik_app.so (its QML types and registrations must not be dropped). Whoever names an area
# in LIBS gets its headers target sorvantik_app_<area>_headers instead (include root and public
# dependencies, no objects), so no archive is ever linked both whole and plain.
# A package (the folder packages/<name> builds sorvantik_<name>) is a static archive too. The App
# library links every package whole as well, and whatever links the App library (its areas, the
# host, the App's and the host's tests, benchmarks) gets a package's headers target
# sorvantik_<name>_headers for it: an archive linked into both a program and the App library would
# put two copies of its globals into one process. Programs without the App library (the packages'
# and the server's) link the archives.
# The App library passes the include roots of its areas on to its consumers (host, tests), except
# for an area with NARROW_HEADERS: its root reaches only the areas that name it in LIBS, and the
# test programs read all narrow areas through one root of their own. A new root on every consumer
# would change the flags of every App test object and compile them all again; a new area
# therefore uses NARROW_HEADERS.
# A target exposes only its own headers: its include root holds links to the headers of DIRS under
# their repository paths, so `#include "packages/core/time/clock.h"` compiles only in targets that link
# sorvantik_core (directly or through a public dependency).
#
#   sorvantik_add_tests(<name> [DIR <dir>] [LIBS <deps>...])
# Adds the .cpp files of DIR (default: tests/) to the one test program of the layer the folder
# belongs to: sorvantik_packages_tests, sorvantik_app_tests, sorvantik_host_tests,
# sorvantik_server_tests. The App's tests link the App library itself instead of its areas.

# Precompiled headers. Most of a file's compile time went into parsing the same Qt, QCoro and
# standard headers again; these lists are parsed once. A library shares the header of its kind
# (sorvantik_pch_core for packages/ and server/, sorvantik_pch_app for the App's areas and the
# host), each test program makes its own (its flags are its own). GCC uses a precompiled header
# only where the defines it was made with are also set, so an owner links nothing but what its
# headers need; a file with defines of its own that reach these headers sets
# SKIP_PRECOMPILE_HEADERS (or GCC warns and parses them itself).
# On with Clang, whose header is loaded lazily (24-78 MB; the test command takes about 30 % less
# CPU). Off with GCC: on a machine where page faults are dear (a virtual machine without nested
# paging), mapping GCC's 130-165 MB headers costs each file more than parsing what it includes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_sorvantik_pch_default ON)
else()
  set(_sorvantik_pch_default OFF)
endif()
option(SORVANTIK_PCH "Precompile the Qt, QCoro and standard headers every area includes"
       ${_sorvantik_pch_default})
if(SORVANTIK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Without the headers' times in it, a header from the compiler cache still fits headers written
  # anew (a fresh configure, a checkout).
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
set(SORVANTIK_PCH_CORE_HEADERS
  <algorithm> <array> <chrono> <exception> <functional> <map> <memory> <optional> <string>
  <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer> <QSet> <QString>
  <QStringList> <QTimer> <QUrl> <QUuid> <QVariant> <QVariantList> <QVariantMap>
  <QCoroTask>)
set(SORVANTIK_PCH_APP_HEADERS ${SORVANTIK_PCH_CORE_HEADERS}
  <QColor> <QQmlEngine> <QQuickItem> <QQuickWindow> <qqmlregistration.h>)
# The App's test program adds to the host's test header the fixtures, waits and providers most of
# its files include (with what they include: nine tenths of the App headers most of its batches
# parse).
set(SORVANTIK_PCH_APP_TEST_HEADERS
  <QTest> <QSignalSpy> <nlohmann/json.hpp>
  <tests/support/wait_until.h> <tests/support/wait_for.h> <tests/support/qml_view.h>
  <tests/support/manual_clock.h> <tests/support/in_memory_local_prefs_store.h>
  <packages/observability/tests/recording_reporter.h> <packages/injection/provider_kinds.h>
  <app/core/database/tests/database_fixture.h> <app/core/database/tests/encrypted_database_fixture.h>
  <app/core/providers/core_providers.h> <app/core/providers/provider_scope.h>
  <app/core/providers/neighbour_providers.h> <app/core/router/router_providers.h>
  <app/core/time/time_providers.h> <app/core/school_year/providers.h>
  <app/core/presentation/toast/toast_controller.h>
  <app/features/classes/providers.h> <app/features/classes/data/tests/class_storage_fixture.h>)

if(SORVANTIK_PCH)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/sorvantik_pch_owner.cpp"
       CONTENT "// Owns a shared precompiled header; the header is all it builds.\n")
  foreach(_kind core app)
    add_library(sorvantik_pch_${_kind} OBJECT "${CMAKE_BINARY_DIR}/generated/sorvantik_pch_owner.cpp")
    string(TOUPPER "${_kind}" _upper)
    target_precompile_headers(sorvantik_pch_${_kind} PRIVATE ${SORVANTIK_PCH_${_upper}_HEADERS})
  endforeach()
  target_link_libraries(sorvantik_pch_core PRIVATE Qt6::Core QCoro6::Core)
  target_link_libraries(sorvantik_pch_app PRIVATE Qt6::Quick QCoro6::Core)
endif()

# <target> compiles with the shared precompiled header of <kind> (core or app).
function(sorvantik_use_pch target kind)
  if(NOT SORVANTIK_PCH)
    return()
  endif()
  # The header's own modules, so a user never lacks a define or include path it was made with.
  if(kind STREQUAL "app")
    target_link_libraries(${target} PRIVATE Qt6::Quick QCoro6::Core)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Core QCoro6::Core)
  endif()
  target_precompile_headers(${target} REUSE_FROM sorvantik_pch_${kind})
endfunction()

# Every QML module in <dir> and below compiles its QML to byte code only (SORVANTIK_QML_AOT off).
# qmlcachegen reads its arguments from the module's target when the build runs, so the property
# may be set after the modules were declared.
function(sorvantik_qml_bytecode_only dir)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_uri ${_target} QT_QML_MODULE_URI)
    if(_uri)
      set_property(TARGET ${_target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    sorvantik_qml_bytecode_only("${_subdir}")
  endforeach()
endfunction()

# A QML module's files in subfolders of its folder stand beside the module's own in its resources
# (under their names): they see the module's types as their neighbours do, and every path a page or
# a test loads stays the same when a file moves into a subfolder. Call before qt_add_qml_module.
function(sorvantik_qml_beside_module)
  file(GLOB_RECURSE _files RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.qml")
  foreach(_file IN LISTS _files)
    if(NOT _file MATCHES "(^|/)tests/")
      get_filename_component(_name "${_file}" NAME)
      set_source_files_properties("${_file}" PROPERTIES QT_RESOURCE_ALIAS "${_name}")
    endif()
  endforeach()
endfunction()

# Where the test programs find the headers of the narrow areas (links, like every include root).
set(SORVANTIK_NARROW_TEST_ROOT "${CMAKE_BINARY_DIR}/include/sorvantik_narrow_areas")

define_property(GLOBAL PROPERTY SORVANTIK_APP_AREAS
  BRIEF_DOCS "Area libraries linked into libsorvantik_app.so"
  FULL_DOCS "Every sorvantik_add_library(... APP_AREA) target, in the order declared.")

# Mirrors the headers of <dirs> under <root>/<path from the repository root>.
function(_sorvantik_link_headers root)
  foreach(_dir IN LISTS ARGN)
    file(GLOB _headers CONFIGURE_DEPENDS "${_dir}/*.h")
    foreach(_header IN LISTS _headers)
      file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${_header}")
      get_filename_component(_folder "${root}/${_relative}" DIRECTORY)
      file(MAKE_DIRECTORY "${_folder}")
      file(CREATE_LINK "${_header}" "${root}/${_relative}" SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# An area's name in a list of dependencies stands for its headers target.
function(_sorvantik_area_headers out)
  set(_libs "")
  foreach(_lib IN LISTS ARGN)
    if(_lib MATCHES "^sorvantik_app_[a-z0-9_]+$" AND NOT _lib MATCHES "_headers$")
      set(_lib "${_lib}_headers")
    endif()
    list(APPEND _libs "${_lib}")
  endforeach()
  _sorvantik_package_headers(_libs ${_libs})
  set(${out} "${_libs}" PARENT_SCOPE)
endfunction()

# Beside the App library, a package's name in a list of dependencies stands for its headers target.
function(_sorvantik_package_headers out)
  set(_libs "")
  foreach(_lib IN LISTS ARGN)
    if(_lib IN_LIST SORVANTIK_PACKAGE_LIBRARIES)
      set(_lib "${_lib}_headers")
    endif()
    list(APPEND _libs "${_lib}")
  endforeach()
  set(${out} "${_libs}" PARENT_SCOPE)
endfunction()

# A package's headers target: its include root and public dependencies (packages as their headers).
function(_sorvantik_add_package_headers name root)
  if(NOT name IN_LIST SORVANTIK_PACKAGE_LIBRARIES)
    message(FATAL_ERROR "The folder of ${name} under packages/ is not in SORVANTIK_PACKAGES, or it "
                        "builds another name than sorvantik_<folder>.")
  endif()
  _sorvantik_package_headers(_libs ${ARGN})
  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE "${root}")
  target_link_libraries(${name}_headers INTERFACE ${_libs})
endfunction()

function(sorvantik_add_library name)
  cmake_parse_arguments(A "APP_AREA;NARROW_HEADERS" "" "DIRS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS ".")
  endif()
  set(_dirs "")
  set(_sources "")
  set(_headers "")
  foreach(_dir IN LISTS A_DIRS)
    get_filename_component(_dir "${_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _dirs "${_dir}")
    file(GLOB _dir_sources CONFIGURE_DEPENDS "${_dir}/*.cpp")
    file(GLOB _dir_headers CONFIGURE_DEPENDS "${_dir}/*.h")
    list(APPEND _sources ${_dir_sources})
    list(APPEND _headers ${_dir_headers})
  endforeach()

  set(_root "${CMAKE_BINARY_DIR}/include/${name}")
  _sorvantik_link_headers("${_root}" ${_dirs})
  _sorvantik_layer(_layer)
  if(_layer STREQUAL "app")
    _sorvantik_area_headers(_public ${A_LIBS})
    _sorvantik_area_headers(_private ${A_PRIVATE_LIBS})
  else()
    # Outside the App (the server), an area's code comes from the App library itself.
    _sorvantik_app_instead_of_areas(_public ${A_LIBS})
    _sorvantik_app_instead_of_areas(_private ${A_PRIVATE_LIBS})
  endif()

  if(A_APP_AREA)
    add_library(${name}_headers INTERFACE)
    target_include_directories(${name}_headers INTERFACE "${_root}")
    target_link_libraries(${name}_headers INTERFACE ${_public})
    # An area without C++ sources may still get them (a QML module's generated ones); the
    # linker language keeps an area of headers alone an (empty) archive.
    add_library(${name} STATIC ${_sources} ${_headers})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${name} PUBLIC ${name}_headers PRIVATE ${_private})
    set_property(GLOBAL APPEND PROPERTY SORVANTIK_APP_AREAS ${name})
    if(A_NARROW_HEADERS)
      set_property(TARGET ${name}_headers PROPERTY SORVANTIK_NARROW_ROOT "${_root}")
      # The test programs read every narrow area through one root (sorvantik_give_narrow_roots).
      _sorvantik_link_headers("${SORVANTIK_NARROW_TEST_ROOT}" ${_dirs})
    endif()
  elseif(NOT _sources)
    add_library(${name} INTERFACE ${_headers})
    target_include_directories(${name} INTERFACE "${_root}")
    target_link_libraries(${name} INTERFACE ${_public})
    if(_layer STREQUAL "packages")
      _sorvantik_add_package_headers(${name} "${_root}" ${_public})
    endif()
    return()
  else()
    add_library(${name} STATIC ${_sources} ${_headers})
    target_include_directories(${name} PUBLIC "${_root}")
    target_link_libraries(${name} PUBLIC ${_public} PRIVATE ${_private})
    if(_layer STREQUAL "packages")
      _sorvantik_add_package_headers(${name} "${_root}" ${_public})
    endif()
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(_layer STREQUAL "app")
    sorvantik_use_pch(${name} app)
  else()
    sorvantik_use_pch(${name} core)
  endif()
endfunction()

# Consumers outside the App (tests, benchmarks) link the App library for any of its areas; with it
# (or the host's library, which links it), packages are their headers.
function(_sorvantik_app_instead_of_areas out)
  set(_libs "")
  foreach(_lib IN LISTS ARGN)
    if(_lib MATCHES "^sorvantik_app_[a-z0-9_]+$")
      set(_lib sorvantik_app)
    endif()
    list(APPEND _libs ${_lib})
  endforeach()
  list(REMOVE_DUPLICATES _libs)
  if("sorvantik_app" IN_LIST _libs OR "sorvantik_host_lib" IN_LIST _libs)
    _sorvantik_package_headers(_libs ${_libs})
  endif()
  set(${out} "${_libs}" PARENT_SCOPE)
endfunction()

# The layer of the current folder: the first component of its path in the repository.
function(_sorvantik_layer out)
  file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" _layer "${_relative}")
  set(${out} "${_layer}" PARENT_SCOPE)
endfunction()

function(sorvantik_add_tests name)
  if(NOT SORVANTIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h")
  if(NOT _sources)
    return()
  endif()
  _sorvantik_layer(_layer)
  set(_program "sorvantik_${_layer}_tests")
  if(NOT TARGET ${_program})
    add_executable(${_program})
    target_link_libraries(${_program} PRIVATE sorvantik_test_main GTest::gtest GTest::gmock)
    set_target_properties(${_program} PROPERTIES AUTOMOC ON UNITY_BUILD_MODE GROUP
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    if(SORVANTIK_PCH)
      # A test program's defines are its own (test data paths, the server binary): its own header.
      if(_layer STREQUAL "app" OR _layer STREQUAL "host")
        target_link_libraries(${_program} PRIVATE Qt6::Quick)
        set(_pch_headers ${SORVANTIK_PCH_APP_HEADERS} <gtest/gtest.h>)
        if(_layer STREQUAL "app")
          list(APPEND _pch_headers ${SORVANTIK_PCH_APP_TEST_HEADERS})
        endif()
        target_precompile_headers(${_program} PRIVATE ${_pch_headers})
      else()
        target_precompile_headers(${_program} PRIVATE ${SORVANTIK_PCH_CORE_HEADERS} <gtest/gtest.h>)
      endif()
    endif()
    # Each case as an entry of its own too, labelled "case" for whoever wants one process per case
    # (`ctest -L case`); the test command runs the folders instead (`ctest -LE case`). PRE_TEST:
    # discovery runs under ctest's environment, not at build time. NO_PRETTY_VALUES: a parameterised
    # case is named by its index or its name generator, never by its printed value.
    gtest_discover_tests(${_program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES LABELS case ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    # The folders are known only once every CMakeLists.txt has added its own: the list is read when
    # the tests are generated.
    add_test(NAME ${_program}_folders
             COMMAND ${_program} "--sorvantik_check_folders=$<JOIN:$<TARGET_PROPERTY:${_program},SORVANTIK_TEST_FOLDERS>,:>")
    set_tests_properties(${_program}_folders PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  # The App's areas live inside libsorvantik_app.so: tests link the library. The App's and the host's
  # programs link it whatever a folder names, so their packages are always headers.
  _sorvantik_app_instead_of_areas(_libs ${A_LIBS})
  if(_layer STREQUAL "app" OR _layer STREQUAL "host")
    _sorvantik_package_headers(_libs ${_libs})
  endif()
  target_sources(${_program} PRIVATE ${_sources})
  target_link_libraries(${_program} PRIVATE ${_libs})
  # The library does not pass on a narrow area's root: a program whose folders name narrow areas
  # gets the one root of all of them, once every area is declared (sorvantik_give_narrow_roots).
  set(_areas "")
  foreach(_lib IN LISTS A_LIBS)
    if(_lib MATCHES "^sorvantik_app_[a-z0-9_]+$" AND NOT _lib STREQUAL "sorvantik_app")
      list(APPEND _areas "${_lib}")
    endif()
  endforeach()
  if(_areas)
    set_property(GLOBAL APPEND PROPERTY SORVANTIK_AREA_NAMING_TESTS "${name}")
    set_property(GLOBAL PROPERTY SORVANTIK_AREA_NAMING_TESTS_${name} "${_program}" ${_areas})
  endif()
  # Test helpers are included by their repository paths, like every header; any test program may
  # use the helpers of another layer's tests (a recording reporter, a failing provider).
  _sorvantik_link_headers("${CMAKE_BINARY_DIR}/include/sorvantik_tests" "${A_DIR}")
  target_include_directories(${_program} PRIVATE "${CMAKE_BINARY_DIR}/include/sorvantik_tests")
  # The folder's own entry runs the cases written in its files, in one process (the test main picks
  # them by the file gtest records for each case). The program's check entry fails when a case lies
  # in no registered folder or in two.
  # A folder of headers alone holds no case, so it gets no entry.
  file(RELATIVE_PATH _folder "${PROJECT_SOURCE_DIR}" "${A_DIR}")
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(_sources)
    add_test(NAME ${name} COMMAND ${_program} "--sorvantik_folder=${_folder}")
    set_tests_properties(${name} PROPERTIES LABELS folder ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_property(TARGET ${_program} APPEND PROPERTY SORVANTIK_TEST_FOLDERS "${_folder}")
    # Unity batches across folders: the test files of one folder share helper names (`day`,
    # `kDevice`, `insertNote`, each right for a file compiled alone), so a batch of eight never
    # holds two files of one folder. Each file goes to the first batch with room that holds none
    # of its folder's (the program's SORVANTIK_UNITY_BATCHES counts the files of each batch).
    get_property(_batches TARGET ${_program} PROPERTY SORVANTIK_UNITY_BATCHES)
    set(_batch 0)
    foreach(_source IN LISTS _sources)
      while(TRUE)
        list(LENGTH _batches _count)
        if(_batch EQUAL _count)
          list(APPEND _batches 0)
        endif()
        list(GET _batches ${_batch} _size)
        if(_size LESS 8)
          break()
        endif()
        math(EXPR _batch "${_batch} + 1")
      endwhile()
      set_property(SOURCE "${_source}" TARGET_DIRECTORY ${_program} PROPERTY UNITY_GROUP "batch${_batch}")
      math(EXPR _size "${_size} + 1")
      list(REMOVE_AT _batches ${_batch})
      list(INSERT _batches ${_batch} ${_size})
      math(EXPR _batch "${_batch} + 1")
    endforeach()
    set_property(TARGET ${_program} PROPERTY SORVANTIK_UNITY_BATCHES "${_batches}")
  endif()
  set(SORVANTIK_TEST_PROGRAM "${_program}" PARENT_SCOPE)
endfunction()

# A test program whose folders name a narrow area reads the headers of every narrow area through
# one root, SORVANTIK_NARROW_TEST_ROOT (only the headers: the areas' public dependencies are the
# App's too). One root on the whole program keeps its files in the unity batches (a file with an
# include path of its own compiles alone: seventy files did, a fifth of the build), and a new
# narrow area adds links there without changing any file's flags.
function(sorvantik_give_narrow_roots)
  get_property(_folders GLOBAL PROPERTY SORVANTIK_AREA_NAMING_TESTS)
  set(_programs "")
  foreach(_folder IN LISTS _folders)
    get_property(_areas GLOBAL PROPERTY SORVANTIK_AREA_NAMING_TESTS_${_folder})
    list(POP_FRONT _areas _program)
    foreach(_area IN LISTS _areas)
      get_target_property(_root ${_area}_headers SORVANTIK_NARROW_ROOT)
      if(_root)
        list(APPEND _programs ${_program})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _programs)
  foreach(_program IN LISTS _programs)
    target_include_directories(${_program} PRIVATE "${SORVANTIK_NARROW_TEST_ROOT}")
  endforeach()
endfunction()

# The check of <program>'s folders finds each fault it is there for: a folder left out leaves its
# cases outside every entry, one named twice would run them twice, and a folder that holds no case
# (a folder entry too) means the files were not matched.
function(sorvantik_check_the_folder_check program)
  if(NOT SORVANTIK_BUILD_TESTS)
    return()
  endif()
  set(_all "$<JOIN:$<TARGET_PROPERTY:${program},SORVANTIK_TEST_FOLDERS>,:>")
  set(_cases
    "a_case_outside_every_folder|--sorvantik_check_folders=packages/core/tests|in keinem Testordner"
    "a_case_in_two_folders|--sorvantik_check_folders=${_all}:packages/core/tests|in mehreren Testordnern"
    "a_folder_without_cases|--sorvantik_check_folders=${_all}:packages/core/nowhere|nowhere h.+lt keinen Fall"
    "a_folder_entry_without_cases|--sorvantik_folder=packages/core/nowhere|Keine F.+lle aus dem Ordner")
  foreach(_case IN LISTS _cases)
    string(REPLACE "|" ";" _case "${_case}")
    list(GET _case 0 _name)
    list(GET _case 1 _argument)
    list(GET _case 2 _expected)
    add_test(NAME ${program}_folder_check_finds_${_name} COMMAND ${program} "${_argument}")
    set_tests_properties(${program}_folder_check_finds_${_name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${_expected}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

# The shared test helpers (waiting on tasks, in-memory stores, clocks), header-only; the benchmarks
# use them too.
add_library(sorvantik_test_support INTERFACE)
_sorvantik_link_headers("${CMAKE_BINARY_DIR}/include/sorvantik_test_support"
                        "${PROJECT_SOURCE_DIR}/tests/support")
target_include_directories(sorvantik_test_support INTERFACE "${CMAKE_BINARY_DIR}/include/sorvantik_test_support")
target_link_libraries(sorvantik_test_support INTERFACE Qt6::Core QCoro6::Core)

if(SORVANTIK_BUILD_TESTS)
  include(GoogleTest)
  # One shared main: a QApplication (QtCharts and the print dialog need it), offscreen by default.
  add_library(sorvantik_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp"
                                         "${PROJECT_SOURCE_DIR}/tests/support/test_folders.cpp"
                                         "${PROJECT_SOURCE_DIR}/tests/support/test_folders.h")
  set_target_properties(sorvantik_test_main PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(sorvantik_test_main PUBLIC sorvantik_test_support Qt6::Widgets GTest::gtest)
  # View tests: an offscreen QQuickView in the app's style that fails on any QML warning.
  add_library(sorvantik_test_view STATIC "${PROJECT_SOURCE_DIR}/tests/support/qml_view.cpp"
                                         "${PROJECT_SOURCE_DIR}/tests/support/qml_view.h")
  set_target_properties(sorvantik_test_view PROPERTIES UNITY_BUILD OFF)
  # The App is declared later (app/); its theme and style live inside it.
  target_link_libraries(sorvantik_test_view PUBLIC sorvantik_test_support sorvantik_app
                                                   Qt6::Quick Qt6::QuickControls2 Qt6::Test GTest::gtest)
  if(SORVANTIK_SANITIZE)
    # Leaks that third-party libraries keep for their lifetime are listed there, each by library.
    target_compile_definitions(sorvantik_test_main PRIVATE
      SORVANTIK_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
    # The suppressions name frames: the symbolizer of the compiler's own LLVM names them (another
    # one on the PATH may be refused, and then nothing matches).
    get_filename_component(_compiler "${CMAKE_CXX_COMPILER}" REALPATH)
    get_filename_component(_compiler_dir "${_compiler}" DIRECTORY)
    find_program(SORVANTIK_SYMBOLIZER llvm-symbolizer HINTS "${_compiler_dir}" NO_DEFAULT_PATH)
    if(SORVANTIK_SYMBOLIZER)
      target_compile_definitions(sorvantik_test_main PRIVATE SORVANTIK_SYMBOLIZER="${SORVANTIK_SYMBOLIZER}")
    endif()
  endif()
endif()

# A test binary that starts the account server program on loopback: it is told where the
# program is, and the program is built first.
function(sorvantik_use_account_server)
  set(target "${ARGV0}")
  if(target AND TARGET ${target})
    target_compile_definitions(${target} PRIVATE SORVANTIK_SERVER_BINARY="$<TARGET_FILE:sorvantik-server>")
    add_dependencies(${target} sorvantik-server)
    target_link_libraries(${target} PRIVATE Qt6::Network)
  endif()
endfunction()

# A test or benchmark program that starts the WebUntis stand-in sorvantik-webuntis on loopback.
function(sorvantik_use_webuntis_stand_in)
  set(target "${ARGV0}")
  if(target AND TARGET ${target})
    target_compile_definitions(${target} PRIVATE SORVANTIK_WEBUNTIS_BINARY="$<TARGET_FILE:sorvantik-webuntis>")
    add_dependencies(${target} sorvantik-webuntis)
    target_link_libraries(${target} PRIVATE Qt6::Network)
  endif()
endfunction()
