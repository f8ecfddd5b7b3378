# The Debian package (CPack's DEB generator), built by scripts/package from an installed tree. Its
# dependencies on shared libraries come from dpkg-shlibdeps; Depends names only what a library dependency
# cannot show: the Qt platform plugins, loaded at run time.
#
# Beside it, the debug-symbols package cindervault-dbgsym: CPack strips the program and moves its debug
# information to /usr/lib/debug/.build-id/XX/REST.debug, named by the build id that crash reports carry.
# CPack's own stripping would throw that information away, so it is off. CPack names the file .ddeb;
# scripts/package renames it .deb, as Debian's archive names dbgsym packages and as apt installs a local one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cindervault)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CINDERVAULT_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${CINDERVAULT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CINDERVAULT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "at-spi2-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(CINDERVAULT_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CINDERVAULT_HOMEPAGE}")
endif()
# The synopsis, then the extended description (CPack indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "keyboard menu palette: search and run any menu item
A double tap of Ctrl or Alt, or a shortcut of your own, opens a small floating
search panel over the application in front. It lists every menu item of that
application, read through the desktop's accessibility interface (AT-SPI);
typing narrows and ranks them, lifting the items run most often, and Return
runs the chosen item in the application.
.
The command line lists, searches and runs menu items the same way. The
global gesture needs an X11 session and the desktop's accessibility support.")
include(CPack)
