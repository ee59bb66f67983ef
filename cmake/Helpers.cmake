# SPDX-License-Identifier: GPL-3.0-or-later
# Shared build rules: warnings, sanitizers, one static library per source folder,
# one GoogleTest program per test folder.

function(mk_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(MK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(MK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  endif()
  if(MK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# mk_add_library(NAME [DEPS lib...]): every .cpp of the calling folder, plus the
# platform implementation folder given by PLATFORM_DIR, becomes one static library.
function(mk_add_library name)
  cmake_parse_arguments(A "" "PLATFORM_DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(A_PLATFORM_DIR)
    file(GLOB psrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_PLATFORM_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${A_PLATFORM_DIR}/*.h)
    list(APPEND srcs ${psrcs})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  mk_apply_flags(${name})
endfunction()

# mk_add_tests(NAME LABEL label [DEPS lib...] [PROPERTIES name value...]): every .cpp of
# the calling test folder becomes one test program, each test registered with CTest under
# the label and with the further test properties.
function(mk_add_tests name)
  cmake_parse_arguments(A "" "LABEL" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  mk_apply_flags(${name})
  # Discovery runs the program at build time, before CTest's environment applies; the
  # emulator hook gives discovery and runs alike a display-free Qt platform.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${A_LABEL} TIMEOUT 300
                                                  ${A_PROPERTIES})
endfunction()
