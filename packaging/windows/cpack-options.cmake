# Read by cpack for each generator: the installer is named as one, beside the ZIP of the same files.
if(CPACK_GENERATOR STREQUAL "NSIS")
    string(APPEND CPACK_PACKAGE_FILE_NAME "-setup")
endif()
