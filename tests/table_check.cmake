# A table's completeness and order hold at compile time: the file as it is
# compiles, and copies with a row left out or two rows swapped do not.
# Run as: cmake -DCXX=<compiler> -DSOURCE=<repo> -DWORK=<scratch folder>
#   -DFILE=<the table's file, from the repo> -DFIRST=<first row's start>
#   -DSECOND=<the next row's start> -DSAYS=<the check's own words>
#   -DINCLUDES=<;-list of include folders> -P this file
foreach(var CXX SOURCE WORK FILE FIRST SECOND SAYS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

get_filename_component(name ${FILE} NAME)
get_filename_component(folder ${SOURCE}/${FILE} DIRECTORY)
file(READ ${SOURCE}/${FILE} table)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()

# Compiles the given text of the file (a header through a source that
# includes it) ahead of the folder's own copy; sets ok and out.
function(try_table case text)
  file(MAKE_DIRECTORY ${WORK}/${case})
  file(WRITE ${WORK}/${case}/${name} "${text}")
  if(name MATCHES "\\.h$")
    file(WRITE ${WORK}/${case}/use.cpp "#include \"${name}\"\n")
    set(compiled ${WORK}/${case}/use.cpp)
  else()
    set(compiled ${WORK}/${case}/${name})
  endif()
  execute_process(
    COMMAND ${CXX} ${flags} -I${WORK}/${case} -I${folder} ${compiled}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(code EQUAL 0)
    set(ok TRUE PARENT_SCOPE)
  else()
    set(ok FALSE PARENT_SCOPE)
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

try_table(as-is "${table}")
if(NOT ok)
  message(FATAL_ERROR "${FILE} as it is does not compile:\n${out}")
endif()

# A row: from its start to the "}," that ends it (rows hold no other braces).
string(REGEX MATCH "[ ]*{${FIRST},[^}]*},\n" firstRow "${table}")
string(REGEX MATCH "[ ]*{${SECOND},[^}]*},\n" secondRow "${table}")
if(NOT firstRow OR NOT secondRow)
  message(FATAL_ERROR "no rows for ${FIRST} and ${SECOND} found in ${FILE}")
endif()

# The table's own check must refuse the text, for its own reason.
function(expect_refused case text what)
  try_table(${case} "${text}")
  if(ok)
    message(FATAL_ERROR "${what} compiled")
  endif()
  if(NOT out MATCHES "${SAYS}")
    message(FATAL_ERROR "${what} failed for another reason:\n${out}")
  endif()
endfunction()

string(REPLACE "${secondRow}" "" missing "${table}")
expect_refused(missing-row "${missing}" "${FILE} without the ${SECOND} row")
string(REPLACE "${firstRow}${secondRow}" "${secondRow}${firstRow}" swapped "${table}")
expect_refused(swapped-rows "${swapped}" "${FILE} with the ${FIRST} and ${SECOND} rows swapped")

file(REMOVE_RECURSE ${WORK})
message(STATUS "${FILE}: complete and in order; a missing or misplaced row fails to compile")
