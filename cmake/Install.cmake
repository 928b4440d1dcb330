# cmake --install: the program, exactly the files assets.tsv lists (never the player's
# *.dat files a run from the build folder leaves beside them), the desktop entry, icons,
# AppStream metainfo and man pages. CPack makes a .deb of the same.
set(KORVANTA_APP_ID io.korvanta.Korvanta)
set(ASSET_LIST ${CMAKE_SOURCE_DIR}/tools/assetgen/assets.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ASSET_LIST})

if(TARGET korvanta)
  install(TARGETS korvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The replayer of run recordings, beside the game whose data it reads (the score service
# runs it on every run it ranks).
if(TARGET korvanta-verify)
  install(TARGETS korvanta-verify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The first column of every row but the header; the descriptions may hold ';'.
file(READ ${ASSET_LIST} asset_text)
string(REGEX MATCHALL "\n[^\t\n]+" asset_paths "${asset_text}")
foreach(asset ${asset_paths})
  string(STRIP "${asset}" asset)
  get_filename_component(folder ${asset} DIRECTORY)
  install(FILES ${CMAKE_BINARY_DIR}/${asset} DESTINATION ${KORVANTA_SHARE_DIR}/${folder})
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/packaging/korvanta.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${KORVANTA_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/korvanta.6 ${CMAKE_BINARY_DIR}/packaging/korvanta.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/korvanta-verify.1
  ${CMAKE_BINARY_DIR}/packaging/korvanta-verify.1 @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/korvanta.desktop
  ${CMAKE_SOURCE_DIR}/packaging/korvanta-watch.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The recordings' file type, which the replay's desktop entry opens.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/korvanta-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME korvanta.xml)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KORVANTA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/korvanta.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/korvanta-verify.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanta)
set(CPACK_PACKAGE_VENDOR "Korvanta developers")
set(CPACK_PACKAGE_CONTACT "Korvanta developers <korvanta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling action game through endless city and train levels")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvanta)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvanta.invalid/")
# The library packages the program links, worked out from the binary itself, and those it
# loads by name: SDL_image and SDL_mixer while the window opens, and libcurl, which the
# score client loads only when it sends (7.85 for the protocol list it sets); and
# libsodium, which the game and the verifier link (the player's key, the games' seeds).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-image-2.0-0 (>= 2.0.5), libsdl2-mixer-2.0-0 (>= 2.6.0), libcurl4 (>= 7.85.0), libsodium23")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
# Pictures and sounds are compressed already: xz would only take time.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
