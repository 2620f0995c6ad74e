# Common compile options for every target of the project.
add_library(korvine_flags INTERFACE)
target_compile_options(korvine_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation)
target_include_directories(korvine_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(KORVINE_WERROR)
  target_compile_options(korvine_flags INTERFACE -Werror)
endif()
if(KORVINE_SANITIZE)
  target_compile_options(korvine_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(korvine_flags INTERFACE -fsanitize=address,undefined)
endif()

# korvine_library(NAME DEPS...): a static library from every .cpp of the current folder.
function(korvine_library name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${_all})
    target_link_libraries(${name} PUBLIC korvine_flags ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE korvine_flags ${ARGN})
  endif()
endfunction()

# The environment of every test: leaks found, windows offscreen, and a temporary folder inside the
# build, below which each test process makes its own temporary, home and runtime folders.
set(KORVINE_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "QT_QPA_PLATFORM=offscreen"
  "TMPDIR=${PROJECT_BINARY_DIR}/tmp")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/tmp)

# korvine_test(NAME [GUI] SOURCES... LIBS ...): one GoogleTest program; GUI ones run offscreen.
function(korvine_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE korvine_gui_test_main Qt6::Test ${T_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock korvine_test_main)
  endif()
  target_link_libraries(${name} PRIVATE korvine_flags)
  target_compile_definitions(${name} PRIVATE
    KORVINE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KORVINE_SHARED_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # Cases are named by their suite's name generator, never by a dump of their parameter.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  # The environment goes on every discovered case once discovery has listed them (discovery's own
  # PROPERTIES would split the list).
  set(_env ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${_env}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${KORVINE_TEST_ENVIRONMENT}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env})
endfunction()
