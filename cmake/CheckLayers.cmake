cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header from a layer above its own.
# The layers, lowest first; a folder may include its own layer and any below.
# script sits under net: the session client reads a page's charset with the
# regular-expression object.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
set(layers base platform text script net player sites app cli)

set(bad "")
foreach(layer ${layers})
  list(FIND layers ${layer} rank)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([a-z]+)/.*$" "\\1" target "${line}")
      list(FIND layers ${target} target_rank)
      if(target_rank GREATER rank)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        string(APPEND bad "  ${rel}: ${line} (${layer} may not reach ${target})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every folder of src/ must have a place in the order.
file(GLOB dirs LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(d ${dirs})
  if(IS_DIRECTORY ${d})
    get_filename_component(name ${d} NAME)
    if(NOT name IN_LIST layers)
      string(APPEND bad "  src/${name}: not in the layer order\n")
    endif()
  endif()
endforeach()

if(bad)
  message(FATAL_ERROR "Includes that reach a higher layer:\n${bad}")
endif()
message(STATUS "Layers: every include points downwards")
