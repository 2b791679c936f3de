# The Debian package, kalupa_<version>_<arch>.deb: `cpack -G DEB` in the build
# folder (or the `package` target). Library dependencies come from
# dpkg-shlibdeps; the Qt platform plugins are loaded at run time, so they are
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalupa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kalupa)
set(CPACK_PACKAGE_CONTACT "Kalupa <${KALUPA_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a tab-separated table into HTML table markup")
# The summary is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kalupa is a desktop program for people who write their web pages by hand.
It takes a table copied from a spreadsheet, or a text file whose lines are
rows and whose tabs separate the cells, and writes the HTML table: head and
body, row and cell tags with class attributes, alternating row styles,
fillers for empty cells, merged cells and per-column texts. The window is in
Czech; texts are Windows-1250.
.
kalupa-convert does the same conversion without a window, for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KALUPA_WEB_HOST}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The live preview's browser engine runs in a process of its own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6webenginecore6-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
