; Used twice, late in the uninstaller: $MUI_TEMP names the Start-menu folder recorded at install,
; then the one the uninstall entry names.
Delete "$SMPROGRAMS\$MUI_TEMP\Quillmere.lnk"
; By now the key that held the install folder is gone; its vendor key goes too once empty.
DeleteRegKey /ifempty SHCTX "Software\Quillmere developers"
