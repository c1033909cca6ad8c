# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
#
# gorvik_system_halves(NAME...): the files NAME_posix.cpp and NAME_windows.cpp, both in the
# folder's source list (so the listed-sources check sees them), are each compiled on their own
# system only; the other half is kept as a file to be read, not built.
function(gorvik_system_halves)
  foreach(name IN LISTS ARGN)
    if(WIN32)
      set_source_files_properties(${name}_posix.cpp PROPERTIES HEADER_FILE_ONLY ON)
    else()
      set_source_files_properties(${name}_windows.cpp PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
endfunction()
