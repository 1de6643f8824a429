# The Debian package (make package): what `cmake --install` installs, with the
# dependencies found from the binaries by dpkg-shlibdeps (libzip, libxml2 and
# libxlsxwriter among them; their -dev packages are in scripts/install-deps.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wakanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WAKANTO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vacation plan editor for enciphered plan files")
set(CPACK_PACKAGE_DESCRIPTION
    "Wakanto opens one employee's enciphered vacation plan for one year, asks for
its password, shows the plan's comment and then the whole year, in which the
employee ticks vacation days while the program counts the days left; the plan
file is written back safely in the same format. The windows are in Polish.
.
The command-line tool wakanto-plan makes, shows, checks, deciphers and
enciphers plan files, makes a staff's plans from a spreadsheet (CSV
or .xlsx) and gathers them into reports (.csv, .xlsx, .ics, .pdf); it speaks
Polish or English after the user's locale.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://wakanto.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run dependencies come from the binaries: Qt, libical, and libsodium for
# sealed plans (checked by scripts/check-package.sh); the build's own are in
# scripts/install-deps.sh (libsodium-dev among them).
# Wayland desktops: Qt's platform plugin for Wayland (X11's is in Qt's GUI
# library itself). Qt's own texts in Polish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
