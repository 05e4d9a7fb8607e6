# The Windows executable (cross-built, tools/windows.sh): a GUI program
# entered through SDL's entry module, with its icon, manifest and version.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(windows_dir ${CMAKE_SOURCE_DIR}/platform/windows)
set(generated ${CMAKE_BINARY_DIR}/generated)
set(icon_pngs)
foreach(size 16 32 48 64 128 256)
  list(APPEND icon_pngs ${CMAKE_SOURCE_DIR}/dist/icons/hicolor/${size}x${size}/apps/fathomdrift.png)
endforeach()
add_custom_command(OUTPUT ${generated}/fathomdrift.ico
  COMMAND ${Python3_EXECUTABLE} ${windows_dir}/make_ico.py ${generated}/fathomdrift.ico ${icon_pngs}
  DEPENDS ${windows_dir}/make_ico.py ${icon_pngs}
  COMMENT "Writing the executable's icon")
set(FATHOMDRIFT_VERSION_QUAD ${PROJECT_VERSION}.0)
string(REPLACE "." "," FATHOMDRIFT_VERSION_COMMAS ${FATHOMDRIFT_VERSION_QUAD})
set(ICON_FILE ${generated}/fathomdrift.ico)
set(MANIFEST_FILE ${generated}/fathomdrift.manifest)
configure_file(${windows_dir}/fathomdrift.manifest ${MANIFEST_FILE} @ONLY)
configure_file(${windows_dir}/fathomdrift.rc.in ${generated}/fathomdrift.rc @ONLY)
set_property(SOURCE ${generated}/fathomdrift.rc APPEND PROPERTY OBJECT_DEPENDS
  ${generated}/fathomdrift.ico ${MANIFEST_FILE})
target_sources(fathomdrift PRIVATE ${generated}/fathomdrift.rc)
set_target_properties(fathomdrift PROPERTIES WIN32_EXECUTABLE ON)
# SDL's entry module (SDLmain) calls the game's main, renamed SDL_main by
# SDL's header; the C runtime's start-up (mingw32) calls SDLmain's.
target_link_libraries(fathomdrift PRIVATE mingw32 SDLmain SDL)
