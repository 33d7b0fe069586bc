; "Open with" for link files: the editor is offered for .ini files, and the files' own default
; program stays as it was.
WriteRegStr SHCTX "Software\Classes\Applications\Quillmere.exe" "FriendlyAppName" "Quillmere"
WriteRegStr SHCTX "Software\Classes\Applications\Quillmere.exe\shell\open\command" "" \
    '"$INSTDIR\Quillmere.exe" "%1"'
WriteRegStr SHCTX "Software\Classes\Applications\Quillmere.exe\SupportedTypes" ".ini" ""
WriteRegStr SHCTX "Software\Classes\.ini\OpenWithList\Quillmere.exe" "" ""
; Explorer rereads the associations.
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
