# The Windows build's own parts: the program's icon (made from torvex4.svg at build time) and the
# version information in both .exe files, and the portable zip
# torvex4-<version>-windows-x64.zip (target windows-zip): the two programs with the Qt DLLs and
# plugins they load, the MinGW run-time DLLs those need, the licence texts and a README.txt; and
# the installer torvex4-<version>-windows-x64-setup.exe of the same files (target
# windows-installer, with NSIS).
option(TORVEX_WINDOWS_RESOURCES "Give the .exe files their icon and version information" ON)
if(NOT TORVEX_WINDOWS_RESOURCES)
  return()
endif()
enable_language(RC)
find_program(TORVEX_RSVG_CONVERT rsvg-convert)
find_program(TORVEX_ICOTOOL icotool)
if(NOT TORVEX_RSVG_CONVERT OR NOT TORVEX_ICOTOOL)
  message(FATAL_ERROR "The program's icon is made with rsvg-convert and icotool (Debian: librsvg2-bin, "
                      "icoutils); install them, or configure with -DTORVEX_WINDOWS_RESOURCES=OFF")
endif()

set(TORVEX_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(TORVEX_ICO ${TORVEX_WINDOWS_DIR}/torvex4.ico)
set(icon_pngs)
foreach(size 16 20 24 32 40 48 64 256)
  set(png ${TORVEX_WINDOWS_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${TORVEX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TORVEX_PACKAGING_DIR}/torvex4.svg
    DEPENDS ${TORVEX_PACKAGING_DIR}/torvex4.svg VERBATIM)
  if(size EQUAL 256)
    # The largest picture is kept as PNG inside the icon, as Windows' own icons do.
    list(APPEND icon_pngs --raw=${png})
  else()
    list(APPEND icon_pngs ${png})
  endif()
endforeach()
list(TRANSFORM icon_pngs REPLACE "^--raw=" "" OUTPUT_VARIABLE icon_png_files)
add_custom_command(OUTPUT ${TORVEX_ICO}
  COMMAND ${TORVEX_ICOTOOL} -c -o ${TORVEX_ICO} ${icon_pngs}
  DEPENDS ${icon_png_files} VERBATIM)
add_custom_target(torvex4_icon DEPENDS ${TORVEX_ICO})

# The four numbers of the version resource: 1.02 gives 1,2,0,0.
string(REPLACE "." ";" version_parts "${PROJECT_VERSION}.0.0.0")
list(SUBLIST version_parts 0 4 version_parts)
list(TRANSFORM version_parts REPLACE "^0+([0-9])" "\\1")
list(JOIN version_parts "," TORVEX_RC_VERSION_COMMAS)
set(TORVEX_RC_ICON ${TORVEX_ICO})

function(torvex_windows_resources target description)
  set(TORVEX_RC_NAME ${target})
  set(TORVEX_RC_FILE ${target}.exe)
  set(TORVEX_RC_DESCRIPTION ${description})
  set(rc ${TORVEX_WINDOWS_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows-resources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${TORVEX_ICO})
  add_dependencies(${target} torvex4_icon)
endfunction()

torvex_windows_resources(torvex4 "Torvex-4, magic data and GP4info editor for GP4 track files")
torvex_windows_resources(torvex4-cli "Torvex-4 command for scripts")
# The window tests draw the program's icon from their own .exe, as the program does.
if(TORVEX_BUILD_TESTS AND TORVEX_BUILD_UI)
  torvex_windows_resources(torvex_ui_tests "Torvex-4 window tests")
endif()

# The portable zip: with the windows and the command-line tool, cross-built against the Qt that
# scripts/build-qt-windows makes (its build notes name the Debian source the DLLs come from).
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(qt_build_info ${qt_prefix}/torvex4-build-info.txt)
if(MINGW AND TARGET torvex_ui AND TARGET torvex4-cli AND EXISTS ${qt_build_info})
  file(STRINGS ${qt_build_info} qt_source LIMIT_COUNT 1)
  if(NOT qt_source MATCHES "Debian's qt6-base ([^ ,]+)")
    message(FATAL_ERROR "${qt_build_info} does not name the Qt source it was built from")
  endif()
  set(TORVEX_QT_SOURCE_VERSION ${CMAKE_MATCH_1})
  set(TORVEX_ZIP_NAME torvex4-${PROJECT_VERSION}-windows-x64)
  configure_file(${TORVEX_PACKAGING_DIR}/windows/README.txt.in
                 ${TORVEX_WINDOWS_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE stdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE pthread_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(stdcxx_dir ${stdcxx_dll} DIRECTORY)
  get_filename_component(pthread_dir ${pthread_dll} DIRECTORY)
  if(NOT IS_ABSOLUTE "${stdcxx_dll}" OR NOT IS_ABSOLUTE "${pthread_dll}")
    message(FATAL_ERROR "The MinGW run-time DLLs were not found beside ${CMAKE_CXX_COMPILER}")
  endif()
  if(NOT CMAKE_OBJDUMP OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "No objdump or strip for the Windows programs: the zip needs both")
  endif()
  file(GLOB qt_patches ${PROJECT_SOURCE_DIR}/patches/qt/*.patch)
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND}
      -DZIP_NAME=${TORVEX_ZIP_NAME}
      -DOUT_DIR=${CMAKE_BINARY_DIR}
      "-DPROGRAMS=$<TARGET_FILE:torvex4>;$<TARGET_FILE:torvex4-cli>"
      "-DPLUGINS=$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>;$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>"
      "-DDLL_DIRS=$<TARGET_FILE_DIR:Qt6::Core>;${stdcxx_dir};${pthread_dir}"
      -DOBJDUMP=${CMAKE_OBJDUMP}
      -DSTRIP=${CMAKE_STRIP}
      -DREADME=${TORVEX_WINDOWS_DIR}/README.txt
      "-DQT_PATCHES=${qt_patches}"
      -P ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake
    DEPENDS torvex4 torvex4-cli ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake ${qt_patches}
            ${TORVEX_WINDOWS_DIR}/README.txt
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${TORVEX_ZIP_NAME}.zip
    COMMENT "Packing ${TORVEX_ZIP_NAME}.zip"
    VERBATIM)

  # The installer beside the zip, made by NSIS from the zip's own folder (Debian: nsis).
  find_program(TORVEX_MAKENSIS makensis)
  if(TORVEX_MAKENSIS)
    set(TORVEX_INSTALLER ${CMAKE_BINARY_DIR}/${TORVEX_ZIP_NAME}-setup.exe)
    add_custom_target(windows-installer
      COMMAND ${CMAKE_COMMAND}
        -DSOURCE_DIR=${CMAKE_BINARY_DIR}/${TORVEX_ZIP_NAME}
        -DNSI=${TORVEX_PACKAGING_DIR}/windows/torvex4.nsi
        -DMAKENSIS=${TORVEX_MAKENSIS}
        -DVERSION=${PROJECT_VERSION}
        -DICON=${TORVEX_ICO}
        -DOUT_FILE=${TORVEX_INSTALLER}
        -P ${PROJECT_SOURCE_DIR}/cmake/WindowsInstaller.cmake
      DEPENDS ${TORVEX_PACKAGING_DIR}/windows/torvex4.nsi
              ${PROJECT_SOURCE_DIR}/cmake/WindowsInstaller.cmake
      BYPRODUCTS ${TORVEX_INSTALLER}
      COMMENT "Making ${TORVEX_ZIP_NAME}-setup.exe"
      VERBATIM)
    add_dependencies(windows-installer windows-zip torvex4_icon)
  endif()
endif()
