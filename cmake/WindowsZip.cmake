# Packs the portable Windows zip, as Qt's deployment tool lays a program out: run by the target
# windows-zip (packaging/Windows.cmake) with
#   ZIP_NAME   the zip's name without .zip, also its top folder
#   OUT_DIR    where the zip is written
#   PROGRAMS   the .exe files
#   PLUGINS    Qt plugins, each copied into the folder named like its own (platforms, styles)
#   DLL_DIRS   where the DLLs come from: Qt's bin folder and the MinGW run-time's folders
#   OBJDUMP    the MinGW objdump, to read which DLLs each file imports
#   STRIP      the MinGW strip: the zip carries no debugging information
#   README     the README.txt
#   QT_PATCHES the changes made to Qt's source, shipped beside its licence as the LGPL asks
# Every DLL the programs and plugins import, directly or through another DLL, is copied when one
# of DLL_DIRS has it; the others are Windows' own. The licence texts of what is shipped come from
# the Debian packages the DLLs were built from (Qt's source package is the host Qt's version).
cmake_minimum_required(VERSION 3.25)
foreach(var ZIP_NAME OUT_DIR PROGRAMS PLUGINS DLL_DIRS OBJDUMP STRIP README QT_PATCHES)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "WindowsZip.cmake: ${var} is not set")
  endif()
endforeach()

set(licences
  "Qt-LGPL-3.0.txt|/usr/share/common-licenses/LGPL-3"
  "GPL-3.0.txt|/usr/share/common-licenses/GPL-3"
  "Qt-copyright.txt|/usr/share/doc/qt6-base-dev/copyright"
  "MinGW-GCC-runtime-copyright.txt|/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"
  "MinGW-w64-copyright.txt|/usr/share/doc/mingw-w64-x86-64-dev/copyright")

set(staging ${OUT_DIR}/${ZIP_NAME})
file(REMOVE_RECURSE ${staging} ${OUT_DIR}/${ZIP_NAME}.zip)
file(MAKE_DIRECTORY ${staging}/licenses)

# The DLLs a PE file imports, by name.
function(imported_dlls file out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  list(TRANSFORM lines REPLACE "^DLL Name: " "")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

set(pending)
foreach(program IN LISTS PROGRAMS)
  file(COPY ${program} DESTINATION ${staging})
  list(APPEND pending ${program})
endforeach()
foreach(plugin IN LISTS PLUGINS)
  get_filename_component(folder ${plugin} DIRECTORY)
  get_filename_component(kind ${folder} NAME)
  file(COPY ${plugin} DESTINATION ${staging}/${kind})
  list(APPEND pending ${plugin})
endforeach()

set(copied)
set(copied_names)
while(pending)
  list(POP_FRONT pending file)
  imported_dlls(${file} dlls)
  foreach(dll IN LISTS dlls)
    string(TOLOWER ${dll} key)
    if(key IN_LIST copied)
      continue()
    endif()
    foreach(dir IN LISTS DLL_DIRS)
      if(EXISTS ${dir}/${dll})
        file(COPY ${dir}/${dll} DESTINATION ${staging})
        list(APPEND copied ${key})
        list(APPEND copied_names ${dll})
        list(APPEND pending ${dir}/${dll})
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
if(NOT "qt6core.dll" IN_LIST copied)
  message(FATAL_ERROR "The programs import no Qt6Core.dll from ${DLL_DIRS}: not a Qt build?")
endif()

file(GLOB_RECURSE binaries ${staging}/*.exe ${staging}/*.dll)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --strip-debug ${binary} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${STRIP} cannot strip ${binary}")
  endif()
endforeach()

foreach(entry IN LISTS licences)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The licence text ${source} is missing; the zip cannot ship without it")
  endif()
  file(COPY_FILE ${source} ${staging}/licenses/${name})
endforeach()
file(COPY ${QT_PATCHES} DESTINATION ${staging}/licenses/Qt-changes)
file(COPY_FILE ${README} ${staging}/README.txt)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP_NAME}.zip --format=zip ${ZIP_NAME}
                WORKING_DIRECTORY ${OUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot write ${OUT_DIR}/${ZIP_NAME}.zip")
endif()
list(JOIN copied_names ", " copied_text)
message(STATUS "${ZIP_NAME}.zip: the programs, ${copied_text} and the plugins")
