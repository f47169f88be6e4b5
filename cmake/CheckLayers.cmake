cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header from a layer above its own, when a
# file outside the Widgets layers includes a Qt Widgets header, and when a
# folder of src/ has no place in the order.
# The layers, lowest first; a folder may include its own layer and any below.
# A layer may be a folder inside another: a file belongs to the longest layer
# its path starts with, so player/core/X.h is in player/core and player/X.h in
# player. script sits under net: the session client reads a page's charset with
# the regular-expression object. player/ holds only the interface its two
# libraries meet at (Engines.h); the Qt-free core sits under the engines.
# Run as: cmake -DSOURCE_DIR=<repo>/src -DQT_WIDGETS_DIR=<Qt's QtWidgets include folder>
#               -P CheckLayers.cmake
set(layers base platform text script net player player/core player/engines sites app cli)
# The only layers that may include Qt Widgets: the engines' video windows and
# the window program.
set(widgets_layers player/engines app)
string(REPLACE ";" " and " widgets_names "${widgets_layers}")

if(NOT IS_DIRECTORY "${QT_WIDGETS_DIR}")
  message(FATAL_ERROR "QT_WIDGETS_DIR (Qt's QtWidgets include folder) is not a folder: '${QT_WIDGETS_DIR}'")
endif()

# Sets OUT to the layer PATH (relative to src/) belongs to, empty for none.
function(layer_of path out)
  set(found "")
  foreach(layer ${layers})
    string(LENGTH "${layer}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    string(LENGTH "${found}" found_n)
    if(head STREQUAL "${layer}/" AND n GREATER found_n)
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(bad "")
file(GLOB_RECURSE files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  layer_of(${rel} layer)
  if(NOT layer)
    continue()  # its folder is reported below
  endif()
  list(FIND layers ${layer} rank)

  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${line}")
    layer_of(${name} target)
    list(FIND layers "${target}" target_rank)
    if(target_rank GREATER rank)
      string(APPEND bad "  ${rel}: ${line} (${layer} may not reach ${target})\n")
    endif()
  endforeach()

  if(NOT layer IN_LIST widgets_layers)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^<]*<([^>]+)>.*$" "\\1" name "${line}")
      if(name MATCHES "^QtWidgets" OR EXISTS ${QT_WIDGETS_DIR}/${name})
        string(APPEND bad "  ${rel}: ${line} (only ${widgets_names} may use Qt Widgets)\n")
      endif()
    endforeach()
  endif()
endforeach()

# Every folder of src/ has a place in the order: each top folder, and each
# folder directly inside a layer that is split into layers of its own.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(d ${dirs})
  if(NOT IS_DIRECTORY ${d})
    continue()
  endif()
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${d})
  get_filename_component(parent "${rel}" DIRECTORY)
  set(split FALSE)
  if(parent IN_LIST layers)
    foreach(layer ${layers})
      string(FIND "${layer}" "${parent}/" at)
      if(at EQUAL 0)
        set(split TRUE)
      endif()
    endforeach()
  endif()
  if((NOT parent OR split) AND NOT rel IN_LIST layers)
    string(APPEND bad "  src/${rel}: not in the layer order\n")
  endif()
endforeach()

if(bad)
  message(FATAL_ERROR "Includes that reach a higher layer or Qt Widgets, folders out of the order:\n${bad}")
endif()
message(STATUS "Layers: every include points downwards, Qt Widgets only in ${widgets_names}")
