# The sound table's checks hold at compile time: the table as it is
# compiles, and copies with a row left out or two rows swapped do not.
# Run as: cmake -DCXX=<compiler> -DSOURCE=<repo> -DWORK=<scratch folder> -P this file
foreach(var CXX SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

file(READ ${SOURCE}/game/SoundTable.h table)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/use.cpp "#include \"SoundTable.h\"\nint main() { return rowOf(Sound::Coin).volume; }\n")

# Compiles use.cpp against the given text of SoundTable.h; sets ok and out.
function(try_table name text)
  file(MAKE_DIRECTORY ${WORK}/${name})
  file(WRITE ${WORK}/${name}/SoundTable.h "${text}")
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${WORK}/${name} -I${SOURCE}/game ${WORK}/use.cpp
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
  message(FATAL_ERROR "the sound table as it is does not compile:\n${out}")
endif()

string(REGEX MATCH "[ ]*{Sound::Fuel,[^\n]*\n" fuelRow "${table}")
string(REGEX MATCH "[ ]*{Sound::Coin,[^\n]*\n" coinRow "${table}")
if(NOT fuelRow OR NOT coinRow)
  message(FATAL_ERROR "no rows for Sound::Coin and Sound::Fuel found in the table")
endif()

# The table's own check must refuse the text, for its own reason.
function(expect_refused name text what)
  try_table(${name} "${text}")
  if(ok)
    message(FATAL_ERROR "${what} compiled")
  endif()
  if(NOT out MATCHES "one row a sound")
    message(FATAL_ERROR "${what} failed for another reason:\n${out}")
  endif()
endfunction()

string(REPLACE "${fuelRow}" "" missing "${table}")
expect_refused(missing-row "${missing}" "a table without the fuel row")
string(REPLACE "${coinRow}${fuelRow}" "${fuelRow}${coinRow}" swapped "${table}")
expect_refused(swapped-rows "${swapped}" "a table with the coin and fuel rows swapped")

file(REMOVE_RECURSE ${WORK})
message(STATUS "sound table: complete and in order; a missing or misplaced row fails to compile")
