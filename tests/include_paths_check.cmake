# No source reaches another folder by a relative path: each layer's folders
# come from the build's include path, which is what keeps the layering.
# Run as: cmake -DSOURCE=<repo> -P this file
if(NOT DEFINED SOURCE)
  message(FATAL_ERROR "SOURCE not given")
endif()
file(GLOB_RECURSE sources
  ${SOURCE}/engine/*.cpp ${SOURCE}/engine/*.h ${SOURCE}/objects/*.cpp ${SOURCE}/objects/*.h
  ${SOURCE}/world/*.cpp ${SOURCE}/world/*.h ${SOURCE}/game/*.cpp ${SOURCE}/game/*.h
  ${SOURCE}/tests/*.cpp ${SOURCE}/tests/*.h ${SOURCE}/bench/*.cpp ${SOURCE}/bench/*.h
  ${SOURCE}/platform/*.cpp ${SOURCE}/platform/*.h ${SOURCE}/web/*.cpp ${SOURCE}/web/*.h
  ${SOURCE}/board/*.cpp ${SOURCE}/board/*.h)
set(found "")
foreach(file ${sources})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SOURCE} ${file})
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes by a path with ../:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources, none includes a path with ../")
