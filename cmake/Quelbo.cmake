# Shared build helpers. Sources are globbed per directory so that adding a file
# needs no edit of any list.

# Removes from the list named `list_var` each EXCLUDE entry of the calling
# directory: a file, or a sub-folder with everything under it (a sub-folder
# that is a library of its own).
function(quelbo_drop_excluded list_var excluded_entries)
  set(kept ${${list_var}})
  foreach(excluded IN LISTS excluded_entries)
    set(prefix "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    string(LENGTH "${prefix}" prefix_length)
    list(REMOVE_ITEM kept ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    foreach(file IN LISTS ${list_var})
      string(SUBSTRING "${file}" 0 ${prefix_length} head)
      if(head STREQUAL prefix)
        list(REMOVE_ITEM kept ${file})
      endif()
    endforeach()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()

# quelbo_add_library(<target> [LIBS <libs>...] [PRIVATE <libs>...] [EXCLUDE <files or folders>...])
# A static library from every .cpp/.h in the calling directory and its
# sub-directories, with the source root on the include path. LIBS are what its
# headers include, passed on to whoever links it; PRIVATE are what only its
# .cpp files include: a user of the library still links them (static
# libraries) but does not compile against them. EXCLUDE names files or
# sub-folders (relative to the directory) that belong to another target.

function(quelbo_add_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  quelbo_drop_excluded(srcs "${ARG_EXCLUDE}")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE})
endfunction()

# quelbo_write_library_manifest(<file>)
# Writes, for every static library of the tree under apps/ and libs/, its
# sources and the two lists it links (LIBS, passed on to its users, and
# PRIVATE) to a file that cmake/QuelboLevels.cmake reads. Called once,
# after every directory has been added.
function(quelbo_write_library_manifest file)
  quelbo_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(text "# Written by quelbo_write_library_manifest; read by cmake/QuelboLevels.cmake.\n")
  set(names "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT folder MATCHES "^(apps|libs)/")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(relative "")
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
      if(source MATCHES "^(apps|libs)/.*\\.(h|cpp)$")
        list(APPEND relative ${source})
      endif()
    endforeach()
    # A static library's private links show in its interface as $<LINK_ONLY:...>.
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(public "")
    set(private "")
    foreach(item IN LISTS interface)
      if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
        list(APPEND private ${CMAKE_MATCH_1})
      elseif(item)
        list(APPEND public ${item})
      endif()
    endforeach()
    list(APPEND names ${target})
    string(APPEND text "set(QUELBO_LIBRARY_${target}_FOLDER \"${folder}\")\n")
    string(APPEND text "set(QUELBO_LIBRARY_${target}_SOURCES \"${relative}\")\n")
    string(APPEND text "set(QUELBO_LIBRARY_${target}_LIBS \"${public}\")\n")
    string(APPEND text "set(QUELBO_LIBRARY_${target}_PRIVATE \"${private}\")\n")
  endforeach()
  string(APPEND text "set(QUELBO_LIBRARIES \"${names}\")\n")
  # Rewritten only when it changes, so the check reruns only then.
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

# quelbo_add_test(<target> [LIBS <libs>...] [ENVIRONMENT <k=v>...] [EXCLUDE <files or folders>...])
# One GoogleTest executable from every .cpp in the calling directory, linked
# with the test-support library, each test registered with CTest.
function(quelbo_add_test target)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  quelbo_drop_excluded(srcs "${ARG_EXCLUDE}")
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

# Precompiled headers. Three sets, each compiled once and reused by every
# target that sees the same libraries: the standard library and Qt Core; that
# and Qt Gui and Widgets; that and GoogleTest for the test programs. The
# web engine and the interpreter bridge stay out, so only the few files that
# use them read those headers. A target is given the largest
# set whose libraries it really compiles against, so a header a target may
# not include is never there for it by accident.
set(QUELBO_PCH_CORE_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <expected> <functional> <map> <memory> <mutex>
  <optional> <string> <thread> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
  <QFuture> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
  <QLoggingCategory> <QMap> <QObject> <QPointer> <QProcess> <QPromise> <QRegularExpression>
  <QSet> <QString> <QStringDecoder> <QStringList> <QTemporaryDir> <QThread> <QTimer> <QUrl> <QUuid>)
set(QUELBO_PCH_WIDGETS_HEADERS ${QUELBO_PCH_CORE_HEADERS}
  <QApplication> <QColor> <QEvent> <QGuiApplication> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu>
  <QPainter> <QPlainTextEdit> <QPushButton> <QScrollBar> <QVBoxLayout> <QWidget>)
# Qt Test's headers stay out: they name the test program's own source and
# build folders, which Qt defines differently for each test program.
set(QUELBO_PCH_TEST_HEADERS ${QUELBO_PCH_WIDGETS_HEADERS} <gtest/gtest.h>)

# The targets a directory and its sub-directories define.
function(quelbo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quelbo_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets whose headers <target> compiles against: what it links, and
# what those pass on to their users (not what they only link).
function(quelbo_compile_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL target)
      get_target_property(deps ${item} LINK_LIBRARIES)
    else()
      get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^\\$<LINK_LIBRARY:[^,]*,(.*)>$")
        set(dep ${CMAKE_MATCH_1})
      endif()
      if(TARGET ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Builds the three sets and gives each library and program of the tree the
# one it may use. Called once, after every directory has been added.
function(quelbo_use_precompiled_headers)
  set(kinds core widgets test)
  set(core_libs Qt6::Core)
  set(widgets_libs Qt6::Core Qt6::Gui Qt6::Widgets)
  set(test_libs Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
  foreach(kind IN LISTS kinds)
    string(TOUPPER ${kind} upper)
    add_library(quelbo_pch_${kind} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/QuelboPrecompiledHeaders.cpp)
    target_link_libraries(quelbo_pch_${kind} PRIVATE ${${kind}_libs})
    target_precompile_headers(quelbo_pch_${kind} PRIVATE ${QUELBO_PCH_${upper}_HEADERS})
    set_target_properties(quelbo_pch_${kind} PROPERTIES AUTOMOC OFF)
  endforeach()

  quelbo_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^quelbo_pch_")
      continue()
    endif()
    quelbo_compile_closure(${target} closure)
    if(GTest::gtest IN_LIST closure AND Qt6::Widgets IN_LIST closure)
      set(kind test)
    elseif(Qt6::Widgets IN_LIST closure)
      set(kind widgets)
    elseif(Qt6::Core IN_LIST closure)
      set(kind core)
    else()
      continue()
    endif()
    string(TOUPPER ${kind} upper)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility)
      # Other code-generation flags than the shared header's: its own copy.
      target_precompile_headers(${target} PRIVATE ${QUELBO_PCH_${upper}_HEADERS})
    else()
      target_precompile_headers(${target} REUSE_FROM quelbo_pch_${kind})
    endif()
    # ccache caches a compilation that uses a precompiled header only when
    # the preprocessor marks the header it used. (CMake adds -Winvalid-pch,
    # which tells when gcc passes the header over because the flags differ.)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endforeach()
endfunction()
