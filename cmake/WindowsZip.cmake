# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows zip, made by copying files (Qt 6.4's qtbase has no windeployqt):
#   cmake --build --preset windows
# gives build-windows/Motivkarussell-<version>-win64.zip with the program, the Qt and
# runtime DLLs, the plugins it loads and the licence notes.
get_target_property(mk_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(mk_qt_bin ${mk_qt_core_dll} DIRECTORY)
get_filename_component(mk_qt_prefix ${mk_qt_bin} DIRECTORY)
set(mk_zip_name Motivkarussell-${PROJECT_VERSION}-win64)
set(mk_zip_dir ${CMAKE_BINARY_DIR}/${mk_zip_name})
set(MK_WINDOWS_BUNDLE ${mk_zip_dir} CACHE INTERNAL "the unpacked Windows bundle")

set(mk_bundle_dlls Qt6Core Qt6Gui Qt6Widgets Qt6Network libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
list(TRANSFORM mk_bundle_dlls PREPEND ${mk_qt_bin}/)
list(TRANSFORM mk_bundle_dlls APPEND .dll)
# Plugin folder and file: the platform, the native style, JPEG, GIF, WebP and TIFF pictures
# (PNG and BMP are part of QtGui; WebP and TIFF come from scripts/build-qt-imageformats),
# HTTPS for the update check.
set(mk_bundle_plugins platforms/qwindows styles/qwindowsvistastyle imageformats/qjpeg
                      imageformats/qgif imageformats/qwebp imageformats/qtiff tls/qschannelbackend)

# Qt's own German texts (dialog buttons) come from the host's catalogue: a .qm file is the
# same on every platform. Qt looks for them in "translations" beside the program.
set(mk_qt_german ${QT_HOST_PATH}/share/qt6/translations/qtbase_de.qm)

set(mk_copy_commands)
foreach(plugin IN LISTS mk_bundle_plugins)
  get_filename_component(folder ${plugin} DIRECTORY)
  list(APPEND mk_copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${mk_zip_dir}/${folder}
       COMMAND ${CMAKE_COMMAND} -E copy ${mk_qt_prefix}/plugins/${plugin}.dll ${mk_zip_dir}/${folder}/)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/data/windows/LICENSE-Qt.txt.in ${CMAKE_BINARY_DIR}/LICENSE-Qt.txt
               @ONLY)
set(mk_zip ${CMAKE_BINARY_DIR}/${mk_zip_name}.zip)
add_custom_command(
  OUTPUT ${mk_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${mk_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mk_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:motivkarussell> ${mk_bundle_dlls} ${mk_zip_dir}/
  ${mk_copy_commands}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mk_zip_dir}/translations
  COMMAND ${CMAKE_COMMAND} -E copy ${mk_qt_german} ${mk_zip_dir}/translations/
  COMMAND ${CMAKE_STRIP} ${mk_zip_dir}/motivkarussell.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${mk_zip_dir}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/LICENSE-Qt.txt ${mk_zip_dir}/
  COMMAND ${CMAKE_COMMAND} -E rm -f ${mk_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${mk_zip} --format=zip ${mk_zip_name}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS motivkarussell ${CMAKE_BINARY_DIR}/LICENSE-Qt.txt ${mk_qt_german}
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${mk_zip})
