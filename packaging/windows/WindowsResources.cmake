# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
#
# The Windows resources of an executable: the program's icon (the one Explorer, the task bar and
# the Start menu show), the version details of its Properties dialog and its application
# manifest (gorvik.manifest.in: common controls 6, UTF-8 as the narrow code page, long paths,
# the supported systems, each monitor's scale). The version is the
# project's, as set in project(VERSION) and nowhere else; the icon is GORVIK_MAIN_ICON, the .ico
# that the target gorvik_icons makes. windres compiles the .rc configured here.
enable_language(RC)

set(GORVIK_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)
set(GORVIK_MANIFEST_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/gorvik.manifest.in)

# The four numbers of the fixed version block; the parts project(VERSION) leaves out are 0.
set(GORVIK_VERSION_NUMBERS)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND GORVIK_VERSION_NUMBERS 0)
  else()
    list(APPEND GORVIK_VERSION_NUMBERS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN GORVIK_VERSION_NUMBERS "." GORVIK_VERSION_DOTTED)
list(JOIN GORVIK_VERSION_NUMBERS "," GORVIK_VERSION_NUMBERS)

# gorvik_windows_resources(<target> <description>): <description> is the Properties dialog's
# "File description".
function(gorvik_windows_resources target description)
  set(GORVIK_RC_NAME ${target})
  set(GORVIK_RC_DESCRIPTION "${description}")
  set(GORVIK_RC_ICON "${GORVIK_MAIN_ICON}")
  set(GORVIK_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${GORVIK_MANIFEST_TEMPLATE} ${GORVIK_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${GORVIK_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres reads the icon file named in the .rc; the icon is made at build time.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                              "${GORVIK_MAIN_ICON};${GORVIK_RC_MANIFEST}")
  add_dependencies(${target} gorvik_icons)
endfunction()
