; Takes back what register.nsh wrote; the .ini keys go only when nothing else is left in them.
DeleteRegKey SHCTX "Software\Classes\Applications\Quillmere.exe"
DeleteRegKey SHCTX "Software\Classes\.ini\OpenWithList\Quillmere.exe"
DeleteRegKey /ifempty SHCTX "Software\Classes\.ini\OpenWithList"
DeleteRegKey /ifempty SHCTX "Software\Classes\.ini"
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
