# Makes the Windows installer with NSIS: run by the target windows-installer
# (packaging/Windows.cmake) with
#   SOURCE_DIR  the folder the portable zip was packed from (cmake/WindowsZip.cmake)
#   NSI         packaging/windows/torvex4.nsi
#   MAKENSIS    NSIS's compiler
#   VERSION     the program's version
#   ICON        the program's icon
#   OUT_FILE    the installer to write
# The installer installs exactly the files of SOURCE_DIR, and its uninstaller removes exactly
# those and the folders they made: both lists are written here, from the folder itself.
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR NSI MAKENSIS VERSION ICON OUT_FILE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "WindowsInstaller.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${SOURCE_DIR} OR NOT EXISTS ${SOURCE_DIR}/torvex4.exe)
  message(FATAL_ERROR "${SOURCE_DIR} holds no torvex4.exe: pack the zip first")
endif()

get_filename_component(out_dir ${OUT_FILE} DIRECTORY)
set(install_list ${out_dir}/installer-files.nsh)
set(uninstall_list ${out_dir}/installer-uninstall.nsh)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false ${SOURCE_DIR}/*)
list(SORT files)
set(install_text "")
set(uninstall_text "")
set(folders "")
set(current_folder "-")
foreach(file IN LISTS files)
  if(file MATCHES "[\"$`]")
    message(FATAL_ERROR "${file}: a name the installer script cannot quote")
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT folder STREQUAL current_folder)
    set(current_folder ${folder})
    string(REPLACE "/" "\\" win_folder "${folder}")
    if(folder STREQUAL "")
      string(APPEND install_text "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install_text "SetOutPath \"$INSTDIR\\${win_folder}\"\n")
      # Every folder above it too, so that each is removed once empty.
      set(f ${folder})
      while(NOT f STREQUAL "")
        list(APPEND folders ${f})
        get_filename_component(f ${f} DIRECTORY)
      endwhile()
    endif()
  endif()
  string(REPLACE "/" "\\" win_file "${file}")
  string(APPEND install_text "File \"${SOURCE_DIR}/${file}\"\n")
  string(APPEND uninstall_text "Delete \"$INSTDIR\\${win_file}\"\n")
endforeach()
string(APPEND install_text "SetOutPath \"$INSTDIR\"\n")
list(REMOVE_DUPLICATES folders)
# The deepest first: a longer path is never the parent of a shorter one.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" win_folder "${folder}")
  string(APPEND uninstall_text "RMDir \"$INSTDIR\\${win_folder}\"\n")
endforeach()
file(WRITE ${install_list} "${install_text}")
file(WRITE ${uninstall_list} "${uninstall_text}")

# The four numbers of the version resource: 1.02 gives 1.2.0.0.
string(REPLACE "." ";" parts "${VERSION}.0.0.0")
list(SUBLIST parts 0 4 parts)
list(TRANSFORM parts REPLACE "^0+([0-9])" "\\1")
list(JOIN parts "." version_quad)

file(REMOVE ${OUT_FILE})
execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD
    -DVERSION=${VERSION} -DVERSION_QUAD=${version_quad} -DSOURCE_DIR=${SOURCE_DIR}
    -DICON=${ICON} -DOUT_FILE=${OUT_FILE}
    -DFILE_LIST_INSTALL=${install_list} -DFILE_LIST_UNINSTALL=${uninstall_list} ${NSI}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT_FILE})
  message(FATAL_ERROR "makensis could not make ${OUT_FILE}")
endif()
get_filename_component(name ${OUT_FILE} NAME)
message(STATUS "${name}: ${VERSION}, the files of ${SOURCE_DIR}")
