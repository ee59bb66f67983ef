# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules:
#   cmake --build build && (cd build && cpack -G DEB)
# gives build/motivkarussell_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME motivkarussell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR QX-Werk)
set(CPACK_PACKAGE_CONTACT "QX-Werk <info@qx-werk.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop wallpaper changer for a folder of pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "Motivkarussell keeps changing the desktop background picture, taking the
pictures from a folder tree you choose. It lives in the notification area,
renders each picture for the screen (stretched, centred or tiled on a
background colour) and works with GNOME, KDE Plasma, Xfce, Cinnamon, MATE,
sway and bare X11. A keyboard shortcut can run motivkarussell -next to change
the picture at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.qx-werk.de/)
# Depends comes from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Wayland sessions need Qt's Wayland plugin; xdg-utils opens the help and home pages; Qt's
# German texts for its dialogs, and its image plugins for WebP and TIFF.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, qt6-translations-l10n, qt6-image-formats-plugins")
include(CPack)
