# Shared build helpers. Sources are globbed per directory so that adding a file
# needs no edit of any list.

# quelbo_add_library(<target> [LIBS <libs>...] [PRIVATE <libs>...] [EXCLUDE <files>...])
# A static library from every .cpp/.h in the calling directory and its
# sub-directories, with the source root on the include path. LIBS are what its
# headers include, passed on to whoever links it; PRIVATE are what only its
# .cpp files include: a user of the library still links them (static
# libraries) but does not compile against them. EXCLUDE names files (relative to
# the directory) that belong to another target of it.
function(quelbo_add_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE})
endfunction()

# quelbo_add_test(<target> [LIBS <libs>...] [ENVIRONMENT <k=v>...])
# One GoogleTest executable from every .cpp in the calling directory, linked
# with the test-support library, each test registered with CTest.
function(quelbo_add_test target)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${srcs})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE quelbo_test_support ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE
    QUELBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUELBO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QUELBO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;QUELBO_RESOURCES=${QUELBO_RESOURCE_DIR};${ARG_ENVIRONMENT}"
               TIMEOUT 300)
endfunction()

# quelbo_add_resources(<name> SOURCE <folder> DESTINATION <sub-folder of share/quelbo>)
# Copies a folder of shipped files into the resource tree at build time.
function(quelbo_add_resources name)
  cmake_parse_arguments(ARG "" "SOURCE;DESTINATION" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_SOURCE}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUELBO_RESOURCE_DIR}/${ARG_DESTINATION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELBO_RESOURCE_DIR}/${ARG_DESTINATION}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_SOURCE} ${QUELBO_RESOURCE_DIR}/${ARG_DESTINATION}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "Resources: ${ARG_DESTINATION}")
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()

# quelbo_add_needed_check(<name> <target> <regex>)
# A test that fails when the program <target> records a shared library whose
# name matches the extended regular expression <regex>, i.e. would load it at
# start whether or not it is used.
function(quelbo_add_needed_check name target regex)
  add_test(NAME ${name} COMMAND sh -c
    "readelf -d \"$0\" | grep -q NEEDED && ! readelf -d \"$0\" | grep -E 'NEEDED.*(${regex})'"
    $<TARGET_FILE:${target}>)
endfunction()

# quelbo_add_pyflakes_check(<name> <folder>)
# A test that fails on any message of Debian's pyflakes about the .py files
# in <folder>.
function(quelbo_add_pyflakes_check name folder)
  add_test(NAME ${name} COMMAND ${Python_EXECUTABLE} -m pyflakes ${folder})
endfunction()

# quelbo_add_link_probe(<name> <library> <regex>)
# A program made of the whole <library> (and what it links) and a test that
# fails when it records a shared library matching <regex>: what a library
# needs stays what it says it needs.
function(quelbo_add_link_probe name library regex)
  add_executable(${name}_probe ${CMAKE_SOURCE_DIR}/cmake/probe/LinkProbe.cpp)
  set_target_properties(${name}_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name}_probe PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" Qt6::Core)
  quelbo_add_needed_check(${name} ${name}_probe "${regex}")
endfunction()
