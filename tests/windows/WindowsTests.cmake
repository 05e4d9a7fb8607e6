# Windows: tests beyond the suites, run under wine (included from
# tests/CMakeLists.txt in a cross build).

# The replay's trace under wine must be the desktop's lines (the same file
# the desktop's and the page's replays are held to).
add_executable(ReplayTrace ${CMAKE_CURRENT_SOURCE_DIR}/web/ReplayTrace.cpp)
target_include_directories(ReplayTrace PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
# Its main is reached through SDL's entry module, as the game's is.
target_link_libraries(ReplayTrace PRIVATE fathomdrift_core mingw32 SDLmain SDL)
add_test(NAME windows_replay_trace
  COMMAND ReplayTrace --expect ${CMAKE_CURRENT_SOURCE_DIR}/web/replay-trace.txt
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(windows_replay_trace PROPERTIES LABELS game TIMEOUT 900
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;${TEST_ENV}")

# The game unpacked as from its zip, under wine in Xvfb with real keys: the
# menu, a run, a crash, Escape, and the record in the wine user's AppData
# across a restart.
add_test(NAME e2e_windows_wine
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_e2e_test.sh $<TARGET_FILE:fathomdrift>
    ${FATHOMDRIFT_WINDOWS_DEPS}/bin
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_windows_wine PROPERTIES LABELS e2e TIMEOUT 600 COST 100
  ENVIRONMENT "${TEST_ENV}")
