# The editor's Windows resources: icon resource 128, made at build time from the artwork's PNGs,
# and the version resource. Only the editor and the test programs that stand in for it carry
# them; quillmere_add_editor_resources(target...) adds them, and does nothing off Windows.
# Python makes the icon and runs the checks over AT-SPI, which need Pillow and pyatspi: the
# system's python3 has them (python3-pil, python3-pyatspi), a Python of one's own earlier on the
# PATH (pyenv, a virtual environment) usually not, so the PATH is left out of the search.
# -DPython3_EXECUTABLE=... names another.
set(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH FALSE)
find_package(Python3 COMPONENTS Interpreter)
unset(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH)
set(QUILLMERE_ICON_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.py)
set(QUILLMERE_ICON_ARTWORK ${PROJECT_SOURCE_DIR}/app/res/Quillmere48.png
                           ${PROJECT_SOURCE_DIR}/app/res/Quillmere32.png
                           ${PROJECT_SOURCE_DIR}/app/res/Quillmere16.png)

if(WIN32)
    if(NOT Python3_Interpreter_FOUND)
        message(FATAL_ERROR "python3 with Pillow (python3-pil) is needed to make the icon")
    endif()
    set(QUILLMERE_ICON ${PROJECT_BINARY_DIR}/Quillmere.ico)
    add_custom_command(OUTPUT ${QUILLMERE_ICON}
                       COMMAND ${Python3_EXECUTABLE} ${QUILLMERE_ICON_SCRIPT} ${QUILLMERE_ICON}
                               ${QUILLMERE_ICON_ARTWORK}
                       DEPENDS ${QUILLMERE_ICON_SCRIPT} ${QUILLMERE_ICON_ARTWORK}
                       COMMENT "Making the application icon" VERBATIM)
    # Always made: the installer shows it too.
    add_custom_target(quillmere_editor_icon ALL DEPENDS ${QUILLMERE_ICON})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/editor.rc.in
                   ${PROJECT_BINARY_DIR}/editor.rc @ONLY)
endif()

function(quillmere_add_editor_resources)
    if(NOT WIN32)
        return()
    endif()
    foreach(target ${ARGN})
        target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/editor.rc)
        # windres reports no dependencies, so the icon is named by hand.
        set_source_files_properties(${PROJECT_BINARY_DIR}/editor.rc TARGET_DIRECTORY ${target}
                                    PROPERTIES OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/Quillmere.ico)
        add_dependencies(${target} quillmere_editor_icon)
    endforeach()
endfunction()
