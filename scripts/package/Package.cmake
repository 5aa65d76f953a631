# The Debian package of `make package`, installing under /usr what `make run` installs under
# ~/.local, with the documents every Debian package carries. Its dependencies are the shared
# libraries the program links (found by dpkg-shlibdeps) and the fonts it draws with.
set(package_docs share/doc/tarnwick)
set(packed_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${packed_changelog}
  COMMAND gzip -9n < ${changelog} > ${packed_changelog}
  DEPENDS ${changelog})
add_custom_target(package_docs ALL DEPENDS ${packed_changelog})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${packed_changelog} DESTINATION ${package_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${TARNWICK_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tarnwick developers <tarnwick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "log of fish catches with their photographs")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwick keeps a log of fish catches: the date, the weather, the fish,
its size, the place, a memo and a photograph of each catch, in a grid
beside an entry panel and the photograph of the chosen catch. Its user
interface is Japanese.

Each user's catch logs and photographs are kept in their own home folder,
in ~/.local/share/tarnwick/, and stay there when the package is removed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libheif comes through the shared-library dependencies; WebP photos are read by Qt's plugin,
# which nothing links to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-image-formats-plugins")
# Qt's own dialogs in Japanese, and the windows on a desktop that has Wayland and no X server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
