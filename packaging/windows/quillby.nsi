; The per-user installer of Quillby for Windows (makensis, from scripts/package --windows): no
; administrator rights, into %LOCALAPPDATA%\Programs\Quillby, with a Start menu shortcut and an
; entry in Apps & features whose uninstaller leaves nothing of Quillby behind but the battery
; history (%LOCALAPPDATA%\Quillby), as Uninstall in Quillby's own menu does. A copy that runs is
; asked to quit before its files are replaced or removed. Silent with /S.
;
;   makensis -DVERSION=0.1.0 -DSOURCE=DIR -DOUTFILE=setup.exe quillby.nsi
; DIR holds quillby-tray.exe, quillby.exe and locale\.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillby"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"

Name "Quillby"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillby"
BrandingText "Quillby ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quillby"
VIAddVersionKey "FileDescription" "Quillby installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "the Quillby developers"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Asks every running Quillby program (the tray application, quillby watch) to quit, as its own
; menu's Quit does, and waits up to 5 s for each.
!macro CloseRunning un
Function ${un}CloseRunning
  StrCpy $1 0
  loop:
    FindWindow $0 "QuillbyMessageLoop"
    ${If} $0 == 0
      Return
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=3000
    Sleep 100
    IntOp $1 $1 + 1
    ${If} $1 < 50
      Goto loop
    ${EndIf}
FunctionEnd
!macroend
!insertmacro CloseRunning ""
!insertmacro CloseRunning "un."

Section "Quillby"
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "${SOURCE}\quillby-tray.exe"
  File "${SOURCE}\quillby.exe"
  File /r "${SOURCE}\locale"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Toasts show under this shortcut's name.
  CreateShortcut "$SMPROGRAMS\Quillby.lnk" "$INSTDIR\quillby-tray.exe" "" "$INSTDIR\quillby-tray.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillby"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Quillby developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillby-tray.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.CloseRunning
  DeleteRegValue HKCU "${RUN_KEY}" "Quillby"
  DeleteRegValue HKCU "${APPROVED_KEY}" "Quillby"
  DeleteRegKey HKCU "Software\Quillby"
  Delete "$SMPROGRAMS\Quillby.lnk"
  Delete "$INSTDIR\quillby-tray.exe"
  Delete "$INSTDIR\quillby.exe"
  RMDir /r "$INSTDIR\locale"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
