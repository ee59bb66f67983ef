# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer beside the zip, with the zip's files (NSIS, 64-bit):
#   cmake --build --preset windows
# gives build-windows/Motivkarussell-<version>-win64-setup.exe.
find_program(MK_MAKENSIS makensis REQUIRED)
set(mk_installer_dir ${CMAKE_BINARY_DIR}/installer)
set(mk_installer ${CMAKE_BINARY_DIR}/${mk_zip_name}-setup.exe)
set(mk_installer_files ${mk_installer_dir}/install-files.nsh)
set(mk_uninstaller_files ${mk_installer_dir}/uninstall-files.nsh)
set(MK_WINDOWS_INSTALLER_SCRIPT ${mk_installer_dir}/Motivkarussell.nsi CACHE INTERNAL
    "the installer's script; makensis -DVERSION=... builds it with another version")
configure_file(${PROJECT_SOURCE_DIR}/data/windows/Motivkarussell.nsi.in ${MK_WINDOWS_INSTALLER_SCRIPT}
               @ONLY)
add_custom_command(
  OUTPUT ${mk_installer}
  COMMAND ${CMAKE_COMMAND} -DBUNDLE=${mk_zip_dir} -DINSTALL_LIST=${mk_installer_files}
          -DUNINSTALL_LIST=${mk_uninstaller_files} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsInstallerFiles.cmake
  COMMAND ${MK_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${MK_WINDOWS_INSTALLER_SCRIPT}
  DEPENDS ${mk_zip} ${MK_WINDOWS_INSTALLER_SCRIPT} ${PROJECT_SOURCE_DIR}/cmake/WindowsInstallerFiles.cmake
          ${PROJECT_SOURCE_DIR}/data/windows/motivkarussell.ico
  VERBATIM)
add_custom_target(windows_installer ALL DEPENDS ${mk_installer})
