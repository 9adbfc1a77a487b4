; The Quillwright installer: for the current user only, no administrator rights, a Start-menu
; shortcut and an uninstaller listed among the installed programs. /S installs silently,
; /D=FOLDER (last on the command line) picks the folder.
;
; makensis -DVERSION=0.6 -DAPP_ID=com.example.Quillwright -DSTAGE=folder -DICON=quillwright.ico
;          -DBITMAP=side.bmp -DSIZE_KB=n -DFILES=files.nsh -DUNFILES=unfiles.nsh -DOUTFILE=setup.exe
; FILES holds the File lines for everything in STAGE, UNFILES the matching Delete and RMDir
; lines: the uninstaller removes exactly what was installed, nothing else in the folder.

; The program is 64-bit, and so is the installer (it also runs where 32-bit support is absent).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
; Sharp at 150 and 200 %: without this Windows draws the installer at 96 dpi and stretches it.
ManifestDPIAware true

!define APP "Quillwright"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillwright"

Name "${APP} ${VERSION}"
BrandingText "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "CompanyName" "The Quillwright developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) The Quillwright developers. MIT License."

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillwright.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/licenses/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; A running copy holds its files open, and Windows would refuse to replace or delete them. It
; holds a mark in the temporary folder open too, without letting anyone delete it (one per
; process, deleted by Windows when the process ends): a mark that cannot be deleted is a copy
; still running.
!macro CLOSE_RUNNING_COPY
  closeRunningCopy:
  Delete "$TEMP\${APP_ID}.running.*"
  FindFirst $0 $1 "$TEMP\${APP_ID}.running.*"
  FindClose $0
  ${If} $1 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Quillwright is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY closeRunningCopy
    ; Ends the installer (or uninstaller) at once, with exit code 2, having changed nothing.
    Abort
  ${EndIf}
!macroend

Function .onInit
  ; The Qt it is built with needs Windows 10 (build 10240) or later.
  ${IfNot} ${AtLeastBuild} 10240
    MessageBox MB_OK|MB_ICONSTOP "Quillwright needs Windows 10 or later." /SD IDOK
    Abort
  ${EndIf}
  ; The user's own Start menu and folders, never the machine's.
  SetShellVarContext current
  !insertmacro CLOSE_RUNNING_COPY
FunctionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro CLOSE_RUNNING_COPY
FunctionEnd

Section "Quillwright"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The shortcut's working folder, and that of the program the last page starts, is the output
  ; folder: the user's documents, not the last folder written here.
  SetOutPath "$DOCUMENTS"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\quillwright.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quillwright developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillwright.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  ; The author's settings (the recent files) and unsaved drafts stay unless they say otherwise;
  ; a silent uninstall keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Remove your Quillwright settings and unsaved drafts as well?$\n$\nMission files you created are not touched either way." \
    /SD IDNO IDNO keep
  ; The settings file, and the drafts folder, which is named after the program file.
  RMDir /r "$APPDATA\${APP}"
  RMDir /r "$LOCALAPPDATA\quillwright"
  keep:
  Delete "$SMPROGRAMS\${APP}.lnk"
  !include "${UNFILES}"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: whatever the user put there stays. The parent folder and key go too when
  ; the installer made them and nothing else uses them.
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
