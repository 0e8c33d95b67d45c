# Dependencies point down: every library folder has a level, and a source
# file may include headers of its own level or below, never above. Libraries
# under libs/ never include the application, and quelbo-helper includes only
# libs/. An include by a bare name ("Header.h") names a file of the
# includer's own folder: any other would come through the include folders
# libraries hand on, and escape these rules. Given the build's list of libraries (MANIFEST, written by
# quelbo_write_library_manifest), three rules more hold for each library,
# with no exceptions (an allow-list file under cmake/ is refused):
# - it includes no other library of its own level: of two libraries that
#   share a folder, one moves to a folder of its own, and of two folders,
#   the including one takes a level above the other's;
# - at a model level (below QUELBO_VIEW_LEVEL) it links no Qt Widgets: its
#   widgets move to a folder at a view level;
# - its LIBS list exactly the tree's libraries its headers include, and its
#   PRIVATE list those only its .cpp files include.
# Run as a script:
#   cmake -DSOURCE_DIR=<root> [-DMANIFEST=<file>] [-DSTAMP=<file>] -P cmake/QuelboLevels.cmake
# It prints every breach and fails when there is one.

# From the bottom: platform and utilities (Qt Core) -> protocol, analytics and
# the foundation -> project, vcs, Helper client, language server -> runtime ->
# the per-concern models -> the theme, view helpers, chrome controls and
# editor engines -> window, panels, dock and the other views -> shell. The
# longest matching folder decides. Within a layer, folders that build on each
# other take steps of a tenth: the workspace model (5.2) holds the Git and
# editor models (5), the services side (5.1) makes the packages controller,
# the run side (5.3) drives the workspace model and the session (5.4) owns
# them all; the chrome controls (6.1) are drawn with the theme (6), the
# editors' shared views (6.2) sit in the chrome, the editors (6.3) build on
# those and the view kit (6.4) hosts the editors.
set(QUELBO_LEVELS
  libs/platform=0
  libs/utilities=1
  libs/helper_protocol=2
  libs/analytics=2
  apps/quelbo/foundation=2
  libs/language_server=3
  apps/quelbo/project=3
  apps/quelbo/vcs=3
  apps/quelbo/helper_client=3
  apps/quelbo/runtime=4
  apps/quelbo/helper_setup=4
  apps/quelbo/assistant/core=4
  apps/quelbo/feature_host=4
  apps/helper=4
  apps/quelbo/assistant/model=5
  apps/quelbo/editor/core=5
  apps/quelbo/editor/language=5
  apps/quelbo/workspace/model=5.2
  apps/quelbo/workspace/run=5.3
  apps/quelbo/workspace/session=5.4
  apps/quelbo/vcs/model=5
  apps/quelbo/workspace/chrome/model=5
  apps/quelbo/preferences/model=5
  apps/quelbo/project/status=5
  apps/quelbo/environment/packages/model=5
  apps/quelbo/environment/services/model=5.1
  libs/view_helpers=6
  apps/quelbo/foundation/widgets=6
  apps/quelbo/foundation/web=6
  apps/quelbo/workspace/chrome=6.1
  apps/quelbo/editor/common=6.2
  apps/quelbo/editor/native=6.3
  apps/quelbo/editor/web=6.3
  apps/quelbo/workspace/viewkit=6.4
  apps/quelbo/project/status/views=6.2
  apps/quelbo/assistant/chat=6.2
  apps/quelbo/environment=7
  apps/quelbo/vcs/views=7.1
  apps/quelbo/assistant=7.2
  apps/quelbo/project/views=7.1
  apps/quelbo/helper_setup/views=7
  apps/quelbo/preferences=7
  apps/quelbo/learn=5
  apps/quelbo/learn/views=7
  apps/quelbo/learn/guide=7
  apps/quelbo/feedback=7
  apps/quelbo/workspace/window=7
  apps/quelbo/workspace/panels=7
  apps/quelbo/workspace/dock=7
  apps/quelbo/shell=8
  apps/widgets=8
)
# The per-concern models and everything below them link no Qt Widgets:
# every level below the first view level.
set(QUELBO_VIEW_LEVEL 6)

cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "QuelboLevels: SOURCE_DIR is not set")
endif()
# A relative root (such as ".") is taken from the current folder; the globs
# below only match under an absolute one.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The level of a path (a source file's folder or an included header's), or
# an empty result when no listed folder holds it.
function(quelbo_level_of path out_level out_folder)
  # Few folders, many includes: each folder is looked up once.
  get_property(known GLOBAL PROPERTY "quelbo_level:${path}" SET)
  if(known)
    get_property(cached GLOBAL PROPERTY "quelbo_level:${path}")
    list(GET cached 0 level)
    list(GET cached 1 folder)
    if(level STREQUAL "-")
      set(level "")
    endif()
    set(${out_level} "${level}" PARENT_SCOPE)
    set(${out_folder} "${folder}" PARENT_SCOPE)
    return()
  endif()
  set(best_length -1)
  set(best_level "")
  set(best_folder "")
  foreach(entry IN LISTS QUELBO_LEVELS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 level)
    string(LENGTH "${folder}" length)
    if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER best_length)
      set(best_length ${length})
      set(best_level ${level})
      set(best_folder ${folder})
    endif()
  endforeach()
  if(best_level STREQUAL "")
    set_property(GLOBAL PROPERTY "quelbo_level:${path}" "-;-")
  else()
    set_property(GLOBAL PROPERTY "quelbo_level:${path}" "${best_level};${best_folder}")
  endif()
  set(${out_level} "${best_level}" PARENT_SCOPE)
  set(${out_folder} "${best_folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/apps/*.h ${SOURCE_DIR}/apps/*.cpp ${SOURCE_DIR}/libs/*.h ${SOURCE_DIR}/libs/*.cpp)

if(NOT sources)
  message(FATAL_ERROR "QuelboLevels: no sources under ${SOURCE_DIR}/apps or ${SOURCE_DIR}/libs")
endif()

set(violations "")
foreach(source IN LISTS sources)
  get_filename_component(source_dir "${source}" DIRECTORY)
  quelbo_level_of("${source_dir}" source_level source_folder)
  if(source_level STREQUAL "")
    list(APPEND violations "${source}: its folder has no level in cmake/QuelboLevels.cmake")
    continue()
  endif()
  # A bare name finds a header of the file's own folder, or through the
  # include folder every library hands on, one of another library's: that
  # one would pass unseen, so it is named by its path from the root.
  file(STRINGS ${SOURCE_DIR}/${source} bare_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+\"")
  foreach(line IN LISTS bare_includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(NOT EXISTS ${SOURCE_DIR}/${source_dir}/${name})
      list(APPEND violations
        "${source}: includes ${name} by its bare name, which is no file of its own folder, so its level goes unchecked: name it by its path from the root")
    endif()
  endforeach()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(apps|libs)/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    get_filename_component(header_dir "${header}" DIRECTORY)
    quelbo_level_of("${header_dir}" header_level header_folder)
    if(header_level STREQUAL "")
      list(APPEND violations "${source}: includes ${header}, whose folder has no level")
    elseif(source MATCHES "^libs/" AND header MATCHES "^apps/")
      list(APPEND violations "${source}: a library under libs/ includes the application (${header})")
    elseif(source MATCHES "^apps/helper/" AND NOT header MATCHES "^(libs|apps/helper)/")
      list(APPEND violations "${source}: quelbo-helper includes the application (${header})")
    elseif(header_level GREATER source_level)
      list(APPEND violations
        "${source}: includes ${header} (${header_folder}, level ${header_level}) from ${source_folder} (level ${source_level})")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Upward includes (${count}); dependencies must point down:\n  ${text}")
endif()

if(MANIFEST)
  include(${MANIFEST})
  # The rules take no exceptions: a list of them is refused, not read.
  if(EXISTS ${SOURCE_DIR}/cmake/QuelboLevelsAllowed.cmake)
    list(APPEND violations
      "cmake/QuelboLevelsAllowed.cmake: the library rules take no allow-list, so the file goes (a library that breaks a rule moves to a folder of its own instead)")
  endif()

  list(JOIN QUELBO_LIBRARIES "|" tree_libraries)
  foreach(library IN LISTS QUELBO_LIBRARIES)
    foreach(source IN LISTS QUELBO_LIBRARY_${library}_SOURCES)
      set_property(GLOBAL PROPERTY "quelbo_owner:${source}" ${library})
    endforeach()
  endforeach()

  set(seen_edges "")
  foreach(library IN LISTS QUELBO_LIBRARIES)
    quelbo_level_of("${QUELBO_LIBRARY_${library}_FOLDER}" level folder)
    set(from_headers "")
    set(from_sources "")
    foreach(source IN LISTS QUELBO_LIBRARY_${library}_SOURCES)
      if(NOT EXISTS ${SOURCE_DIR}/${source})
        continue()
      endif()
      file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(apps|libs)/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
        get_property(other GLOBAL PROPERTY "quelbo_owner:${header}")
        if(NOT other OR other STREQUAL library)
          continue()
        endif()
        if(source MATCHES "\\.h$")
          list(APPEND from_headers ${other})
        else()
          list(APPEND from_sources ${other})
        endif()
        quelbo_level_of("${QUELBO_LIBRARY_${other}_FOLDER}" other_level other_folder)
        # Told once for each pair, at its first include.
        if(level EQUAL other_level AND NOT "${library}>${other}" IN_LIST seen_edges)
          list(APPEND seen_edges "${library}>${other}")
          if(folder STREQUAL other_folder)
            set(remedy "move one of the two to a folder of its own")
          else()
            set(remedy "give ${folder} a level above ${other_folder}'s in QUELBO_LEVELS")
          endif()
          list(APPEND violations
            "${library} -> ${other}: ${source} includes ${header} of a library at its own level (${level}): ${remedy}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES from_headers)
    list(REMOVE_DUPLICATES from_sources)
    if(from_headers)
      list(REMOVE_ITEM from_sources ${from_headers})
    endif()

    if(level LESS QUELBO_VIEW_LEVEL)
      foreach(linked IN LISTS QUELBO_LIBRARY_${library}_LIBS QUELBO_LIBRARY_${library}_PRIVATE)
        if(linked MATCHES "^Qt6::.*Widgets$")
          list(APPEND violations "${library}: at model level ${level} it links ${linked}, and models link no Qt Widgets")
        endif()
      endforeach()
    endif()

    # Only the tree's own libraries are compared; Qt and the system are not.
    set(libs ${QUELBO_LIBRARY_${library}_LIBS})
    set(private ${QUELBO_LIBRARY_${library}_PRIVATE})
    list(FILTER libs INCLUDE REGEX "^(${tree_libraries})$")
    list(FILTER private INCLUDE REGEX "^(${tree_libraries})$")
    foreach(other IN LISTS from_headers)
      if(NOT other IN_LIST libs)
        list(APPEND violations "${library}: its headers include ${other}, which its LIBS do not list")
      endif()
    endforeach()
    foreach(other IN LISTS from_sources)
      if(NOT other IN_LIST libs AND NOT other IN_LIST private)
        list(APPEND violations "${library}: its sources include ${other}, which neither its LIBS nor its PRIVATE list")
      endif()
    endforeach()
    foreach(other IN LISTS libs)
      if(NOT other IN_LIST from_headers)
        list(APPEND violations "${library}: LIBS lists ${other}, which none of its headers includes")
      endif()
    endforeach()
    foreach(other IN LISTS private)
      if(NOT other IN_LIST from_sources AND NOT other IN_LIST from_headers)
        list(APPEND violations "${library}: PRIVATE lists ${other}, which none of its files includes")
      endif()
    endforeach()
  endforeach()

  if(violations)
    list(LENGTH violations count)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Library rules broken (${count}):\n  ${text}")
  endif()
endif()

if(STAMP)
  file(TOUCH ${STAMP})
endif()
