# The build id is the commit the tree was configured from; forty zeros when git cannot tell.
set(SORVANTIK_BUILD_ID "0000000000000000000000000000000000000000")
set(SORVANTIK_WEBSITE "https://sorvantik.app" CACHE STRING "The product's web site (account page, downloads)")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
                  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
                  OUTPUT_VARIABLE _sv_head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _sv_rc ERROR_QUIET)
  # CMake's regular expressions have no {n} repetition: check the length apart.
  string(LENGTH "${_sv_head}" _sv_length)
  if(_sv_rc EQUAL 0 AND _sv_length EQUAL 40 AND _sv_head MATCHES "^[0-9a-f]+$")
    set(SORVANTIK_BUILD_ID "${_sv_head}")
  endif()
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_info.h.in"
               "${CMAKE_BINARY_DIR}/generated/sorvantik/build_info.h" @ONLY)
add_library(sorvantik_build_info INTERFACE)
target_include_directories(sorvantik_build_info INTERFACE "${CMAKE_BINARY_DIR}/generated")
