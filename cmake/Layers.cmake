# Sorts every file below src/ into its layer (see the rule in CMakeLists.txt), gives each
# core layer its source list (WQSIM_LAYER_<layer>_SOURCES) and adds wqsim_layer_check, the
# build step that fails on an include against the layering.
file(GLOB_RECURSE _wq_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)

foreach(layer common ui engines app gui program)
  set(WQSIM_LAYER_${layer}_SOURCES "")
endforeach()
set(_wq_map "")
foreach(f ${_wq_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${f})
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  if(folder STREQUAL rel)
    set(layer program)                      # a file straight in src/
  elseif(folder MATCHES "^(common|ui|app|gui)$")
    set(layer ${folder})
  elseif(folder IN_LIST WQSIM_ENGINE_FOLDERS)
    set(layer engines)
  else()
    set(layer program)
  endif()
  if(f MATCHES "\\.cpp$")
    list(APPEND WQSIM_LAYER_${layer}_SOURCES ${f})
  endif()
  string(APPEND _wq_map "file ${layer} ${rel}\n")
endforeach()

foreach(pair ${WQSIM_FORBIDDEN_INCLUDES})
  string(REPLACE ">" " " pair "${pair}")
  string(APPEND _wq_map "forbid ${pair}\n")
endforeach()

set(_wq_map_file ${CMAKE_BINARY_DIR}/wqsim_layers.txt)
file(CONFIGURE OUTPUT ${_wq_map_file} CONTENT "${_wq_map}")

set(_wq_stamp ${CMAKE_BINARY_DIR}/wqsim_layer_check.stamp)
add_custom_command(OUTPUT ${_wq_stamp}
  COMMAND ${CMAKE_COMMAND} -DWQSIM_LAYER_MAP=${_wq_map_file} -DWQSIM_SOURCE_DIR=${CMAKE_SOURCE_DIR}/src
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${_wq_stamp}
  DEPENDS ${_wq_files} ${_wq_map_file} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking the includes against the layers"
  VERBATIM)
add_custom_target(wqsim_layer_check DEPENDS ${_wq_stamp})
