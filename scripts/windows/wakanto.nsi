; The program's installer for Windows (makensis, from scripts/windows/build-gui.sh):
;   makensis -DVERSION=0.1.0 -DLAYOUT=<folder laid out as installed> -DOUTFILE=<setup.exe> wakanto.nsi
; Installs for every user under Program Files, with a Start menu entry, the
; .kwgu plan files opened by the program, and an uninstaller.

; A 64-bit installer for a 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
!include "MUI2.nsh"

!define NAME "Wakanto"
!define PUBLISHER "Wakanto developers"
!define PROGID "Wakanto.Plan"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Wakanto"
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "Software\${NAME}" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1045 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1045 "FileDescription" "Instalator programu ${NAME}: plan urlopowy pracownika"
VIAddVersionKey /LANG=1045 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1045 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${LAYOUT}\wakanto.ico"
!define MUI_UNICON "${LAYOUT}\wakanto.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Instalacja programu ${NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Wakanto otwiera zaszyfrowany plan urlopowy (plik .kwgu), który pracownik dostaje od działu kadr: po podaniu hasła pokazuje kalendarz roku, w którym zaznacza się dni urlopu.$\r$\n$\r$\nInstalator umieści program w folderze Program Files, doda go do menu Start i sprawi, że pliki .kwgu będą się w nim otwierać.$\r$\n$\r$\nKliknij Dalej, aby kontynuować."
!define MUI_FINISHPAGE_TITLE "Program ${NAME} jest zainstalowany"
!define MUI_FINISHPAGE_TEXT "Plan urlopowy otwiera się dwukrotnym kliknięciem pliku .kwgu albo z menu Start (Wakanto)."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Program ${NAME} zostanie usunięty z tego komputera. Pliki planów (.kwgu) pozostaną na swoich miejscach."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

Section "Wakanto" SecMain
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${LAYOUT}\*.*"
  WriteUninstaller "$INSTDIR\odinstaluj.exe"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\wakanto.exe" "" "$INSTDIR\wakanto.ico" 0 \
    SW_SHOWNORMAL "" "Plan urlopowy pracownika"

  ; .kwgu: the plan files, opened by the program.
  WriteRegStr HKLM "Software\Classes\.kwgu" "" "${PROGID}"
  WriteRegStr HKLM "Software\Classes\.kwgu" "Content Type" "application/x-wakanto-plan"
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Plan urlopowy Wakanto"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\wakanto.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open" "" "&Otwórz w programie Wakanto"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\wakanto.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'

  WriteRegStr HKLM "Software\${NAME}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}: plan urlopowy pracownika"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wakanto.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\odinstaluj.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  ; The file type only where it is still the program's.
  ReadRegStr $0 HKLM "Software\Classes\.kwgu" ""
  StrCmp $0 "${PROGID}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.kwgu"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
  ; What the installer put there, by name: never a whole folder a user may have added to.
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\wakanto.exe"
  Delete "$INSTDIR\wakanto.ico"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\modules\*.dll"
  Delete "$INSTDIR\platforms\*.dll"
  Delete "$INSTDIR\styles\*.dll"
  Delete "$INSTDIR\translations\*.qm"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\modules"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR\translations"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\odinstaluj.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\${NAME}"
SectionEnd
