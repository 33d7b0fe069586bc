; The editor's Start-menu entry, in the folder the installer made.
CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Quillmere.lnk" "$INSTDIR\Quillmere.exe"
