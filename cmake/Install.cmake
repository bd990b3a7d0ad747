# Installation into a prefix (PREFIX / DESTDIR honoured by `make install`) and the Debian package.
include(GNUInstallDirs)

set(PENWELL_APP_ID org.penwell.Penwell)
set(PENWELL_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS penwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/src/app/penwell.dict ${PROJECT_BINARY_DIR}/src/app/penwell.wav
        DESTINATION ${CMAKE_INSTALL_DATADIR}/penwell)
install(FILES ${PENWELL_DATA}/${PENWELL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PENWELL_DATA}/${PENWELL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PENWELL_DATA}/${PENWELL_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${PENWELL_APP_ID}.xml)
install(FILES ${PENWELL_DATA}/icons/${PENWELL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PENWELL_DATA}/icons/${size}/${PENWELL_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page is the program's own --help, so the two never disagree.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(PENWELL_MAN ${PROJECT_BINARY_DIR}/penwell.1)
add_custom_command(OUTPUT ${PENWELL_MAN}.gz
  COMMAND ${HELP2MAN} --no-info --section=1 "--name=text editor for writers and programmers"
          --output=${PENWELL_MAN} $<TARGET_FILE:penwell>
  COMMAND ${GZIP} -9nf ${PENWELL_MAN}
  DEPENDS penwell VERBATIM)
add_custom_target(penwell_man ALL DEPENDS ${PENWELL_MAN}.gz)
install(FILES ${PENWELL_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation: the copyright and a compressed change log.
set(PENWELL_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PENWELL_CHANGELOG}
  COMMAND ${GZIP} -9nc ${PENWELL_DATA}/debian/changelog > ${PENWELL_CHANGELOG}
  DEPENDS ${PENWELL_DATA}/debian/changelog)
add_custom_target(penwell_changelog ALL DEPENDS ${PENWELL_CHANGELOG})
install(FILES ${PENWELL_DATA}/debian/copyright ${PENWELL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/penwell)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME penwell)
set(CPACK_PACKAGE_VENDOR "The Penwell developers")
set(CPACK_PACKAGE_CONTACT "The Penwell developers <developers@penwell.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text editor for writers and programmers")
set(CPACK_PACKAGE_DESCRIPTION "Penwell is a single-window text editor meant to replace the plain
notepad, written for writers as much as for programmers: plain and rich text,
highlighted source code, its own text documents with word goals and optional
encryption, sectioned documents, projects and Folio writing projects.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://penwell.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, so invisible to the library scan: SVG icons, the icon theme, sound.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, breeze-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
