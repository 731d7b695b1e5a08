# The Debian package ("make deb"): the programs, the support files, the
# machine-wide store pointing at the installed support folder, the
# XScreenSaver module description, the desktop entry, AppStream metadata, man
# pages, shell completion and the licence, under /usr, and the codec modules
# under /usr/lib/lumadex32/modules (a private folder two steps below
# /usr/lib, so that the package runs no ldconfig for them, which lintian
# flags). Runtime dependencies come from the binaries through dpkg-shlibdeps; CPack hands it every dynamically linked ELF file,
# the modules included, so the format libraries that only the modules load
# stay dependencies. The one listed by hand is the
# toolkit's X11 platform plugin, which the programs load at run time and so
# no binary names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumadex32)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Lumadex32 developers <developers@lumadex32.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumadex32.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | xss-lock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumadex32 shows your own pictures as a screen saver. You build queues of
pictures, each with its own fitting, position, tiling and sound; the saver
shows them full screen, in order or shuffled, with fifteen animated
transitions, can lock the screen with its own password and can leave the
last picture behind as the desktop wallpaper.
.
It runs as an XScreenSaver module or under xss-lock, and reads the queue
files and settings of the Windows program of the same design.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture screen saver for your own picture queues")
include(CPack)
