# Fails when a source file includes a header of a higher layer, or when
# window-free code includes a window header. Run as a test:
#   cmake -DSRC=<source folder> -P CheckLayers.cmake
#
# The layers, lowest first; a folder may include its own layer and any
# lower one:
#   common < platform < settings, queue, imaging, qvolib32 < saver, config
#   < startup, tool
# Below the programs (startup, tool), a file outside a ui/ folder includes
# nothing from a ui/ folder: the rules never reach for their windows.
if(NOT SRC)
  message(FATAL_ERROR "SRC is not set")
endif()

set(rank_common 0)
set(rank_platform 1)
set(rank_settings 2)
set(rank_queue 2)
set(rank_imaging 2)
set(rank_qvolib32 2)
set(rank_saver 3)
set(rank_config 3)
set(rank_startup 4)
set(rank_tool 4)

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(faults "")
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" from ${f})
  if(NOT DEFINED rank_${from})
    continue()
  endif()
  set(from_ui FALSE)
  if(f MATCHES "/ui/" OR rank_${from} GREATER 3)
    set(from_ui TRUE)
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    string(REGEX MATCH "^[^/]+" to "${inc}")
    if(NOT DEFINED rank_${to})
      continue()
    endif()
    if(rank_${to} GREATER rank_${from})
      list(APPEND faults "${f}: includes ${inc} from a higher layer")
    endif()
    if(NOT from_ui AND inc MATCHES "/ui/")
      list(APPEND faults "${f}: window-free code includes ${inc}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "${SRC}: every include keeps to the layers")
