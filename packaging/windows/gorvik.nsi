; SPDX-License-Identifier: MIT
; SPDX-FileCopyrightText: 2026 The gorvik developers
;
; gorvik's Windows installer, made by tools/windows-pack with Debian's makensis, which defines
;   VERSION, VERSION_NUMBERS (four numbers), HOMEPAGE, FILES (the lists of the files to install and
;   remove), LICENSE, ICON, SIZE_KIB (what the files take) and OUTFILE.
; It installs for the current user, without administrator rights, into the user's own programs
; folder (%LOCALAPPDATA%\Programs), adds a shortcut to the user's Start menu, on the components
; page a shortcut on the desktop if chosen (off unless chosen), and the entry in the installed
; programs, and writes the uninstaller that removes all of it again. /S installs without a
; window; /DESKTOP=1 adds the desktop shortcut there too; /D=<folder>, last on the command line,
; installs elsewhere.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\gorvik"
!define SHORTCUT "$SMPROGRAMS\gorvik.lnk"
!define DESKTOP_SHORTCUT "$DESKTOP\gorvik.lnk"

Name "gorvik ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\gorvik"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "gorvik ${VERSION}"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=1033 "ProductName" "gorvik"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "gorvik ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The gorvik developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The gorvik developers, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The stock welcome asks to close other programs, for system files that this installer never
; touches.
!define MUI_WELCOMEPAGE_TEXT "Setup will install gorvik ${VERSION} for you, in your own \
programs folder: no administrator rights are needed, and no other program is affected.$\r$\n\
$\r$\ngorvik paints kill marks onto the skins of flight-simulator aircraft.$\r$\n$\r$\n\
Click Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\gorvik.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "gorvik" SectionProgram
  SectionIn RO ; the program itself is always installed
  ; An earlier installation is removed first, by its own uninstaller, so that none of its files
  ; outlives the entry of the new one.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !insertmacro GORVIK_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\gorvik.exe" "" "$INSTDIR\gorvik.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "gorvik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\gorvik.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The gorvik developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KIB}
SectionEnd

; Off unless chosen on the components page, or given as /DESKTOP=1 to a silent install.
Section /o "Desktop shortcut" SectionDesktop
  CreateShortcut "${DESKTOP_SHORTCUT}" "$INSTDIR\gorvik.exe" "" "$INSTDIR\gorvik.exe" 0
SectionEnd

LangString DESC_PROGRAM ${LANG_ENGLISH} "gorvik, gorvik-batch, the help page and a shortcut in \
the Start menu."
LangString DESC_DESKTOP ${LANG_ENGLISH} "A shortcut to gorvik on your desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} $(DESC_PROGRAM)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} $(DESC_DESKTOP)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == "1"
    !insertmacro SelectSection ${SectionDesktop}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "${DESKTOP_SHORTCUT}"
  !insertmacro GORVIK_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; Removed only once empty: what else the folder holds is the user's.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
