# Installed like a distribution's game: the executable, the pictures (and
# sounds, when there are any) in the data folder, the menu entry, icons,
# AppStream metadata and the manual page. Used by debian/rules.
set(FATHOMDRIFT_APP_ID org.fathomdrift.Fathomdrift)
set(FATHOMDRIFT_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/fathomdrift)
# The installed game reads the system's copy of the font through a link.
set(FATHOMDRIFT_SYSTEM_FONT /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  CACHE FILEPATH "The font the installed game links to")

install(TARGETS fathomdrift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB FATHOMDRIFT_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.png)
install(FILES ${FATHOMDRIFT_PICTURES} DESTINATION ${FATHOMDRIFT_INSTALL_DATA})
file(GLOB FATHOMDRIFT_SOUNDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/sounds/*.wav)
if(FATHOMDRIFT_SOUNDS)
  install(FILES ${FATHOMDRIFT_SOUNDS} DESTINATION ${FATHOMDRIFT_INSTALL_DATA}/sounds)
endif()

# An absolute link, so a whole installed tree can be moved to any depth and
# keep its font (the Debian package's dh_link makes it relative, as policy
# asks for links within /usr).
install(CODE "
  set(data \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FATHOMDRIFT_INSTALL_DATA}\")
  file(MAKE_DIRECTORY \"\${data}\")
  message(STATUS \"Linking: \${data}/NotoSans-Regular.ttf -> ${FATHOMDRIFT_SYSTEM_FONT}\")
  file(CREATE_LINK \"${FATHOMDRIFT_SYSTEM_FONT}\" \"\${data}/NotoSans-Regular.ttf\" SYMBOLIC)
")

install(FILES ${CMAKE_SOURCE_DIR}/dist/${FATHOMDRIFT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${FATHOMDRIFT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/hicolor/${size}x${size}/apps/fathomdrift.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/fathomdrift.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
