; The Windows installer torvex4-<version>-windows-x64-setup.exe, made by NSIS (makensis) from the
; folder the portable zip is packed from. Run by the target windows-installer
; (packaging/Windows.cmake) with
;   /DVERSION=...              the program's version, and as four numbers (VERSION_QUAD)
;   /DSOURCE_DIR=...           the zip's folder: the programs, the DLLs, the licences, README.txt
;   /DICON=...                 the program's icon
;   /DOUT_FILE=...             the installer to write
;   /DFILE_LIST_INSTALL=...    the File lines of every file of SOURCE_DIR (cmake/WindowsInstaller.cmake)
;   /DFILE_LIST_UNINSTALL=...  the Delete and RMDir lines of the same files and folders
; A per-user install, without administrator rights: the program goes to
; %LOCALAPPDATA%\Programs\Torvex-4, the Start-menu entry, the uninstaller's entry and the .md3
; association to the user's own part of the registry (HKCU). The settings stay where the program
; keeps them for a copy without a torvex4.ini beside it: %APPDATA%\Torvex-4\torvex4.ini. The
; uninstaller removes what was installed, and the settings only when asked (or with /SETTINGS
; in a silent run).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define APP_NAME "Torvex-4"
!define PROG_ID "Torvex4.MagicText"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Torvex-4"
!define CLASSES "Software\Classes"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${APP_NAME} ${VERSION}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${APP_NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP_NAME} setup"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage custom un.AskSettings un.TakeSettings
UninstPage instfiles

Var RemoveSettings
Var SettingsBox

Section "Torvex-4"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; The files of the zip, and nothing else: the list the uninstaller removes is written below.
  !include "${FILE_LIST_INSTALL}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\torvex4.exe" "" "$INSTDIR\torvex4.exe" 0

  ; .md3 files open in Torvex-4: the magic text fills the magic field. The extension's default
  ; program is taken only when the user has none (.md3 is also a 3D model format); Torvex-4 is
  ; offered in "Open with" in any case.
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}" "" "GP4 magic text file"
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\torvex4.exe",0'
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\torvex4.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\.md3\OpenWithProgids" "${PROG_ID}" ""
  ReadRegStr $0 HKCU "${CLASSES}\.md3" ""
  ${If} $0 == ""
    WriteRegStr HKCU "${CLASSES}\.md3" "" "${PROG_ID}"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\torvex4.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  StrCpy $RemoveSettings 0
  ; A silent uninstall asks nothing: /SETTINGS removes the settings too.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveSettings 1
  ${EndIf}
FunctionEnd

Function un.AskSettings
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Your settings (the location of GP4.EXE, the last folder and \
    the description texts) are kept in $APPDATA\${APP_NAME}\torvex4.ini."
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "&Remove my settings as well"
  Pop $SettingsBox
  nsDialogs::Show
FunctionEnd

Function un.TakeSettings
  ${NSD_GetState} $SettingsBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $RemoveSettings 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !include "${FILE_LIST_UNINSTALL}"
  ; This runs from a copy in %TEMP%: the uninstall.exe it was started from may still be ending,
  ; and cannot be deleted until it has.
  StrCpy $1 0
  ${Do}
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    ${OrIf} $1 >= 100
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    Sleep 100
  ${Loop}
  ; The folder only when nothing of the user's is left in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"

  DeleteRegKey HKCU "${CLASSES}\${PROG_ID}"
  DeleteRegValue HKCU "${CLASSES}\.md3\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.md3\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.md3" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegValue HKCU "${CLASSES}\.md3" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\.md3"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${If} $RemoveSettings == 1
    Delete "$APPDATA\${APP_NAME}\torvex4.ini"
    RMDir "$APPDATA\${APP_NAME}"
  ${EndIf}
SectionEnd
