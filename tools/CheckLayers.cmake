# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
#
# Fails when a source file includes a header of a layer it must not reach:
#   cmake -DSOURCE_DIR=<repository> -DWIDGETS_HEADERS=<Qt's QtWidgets include folder>
#         -P tools/CheckLayers.cmake
# The layers: app reaches ui, ui reaches imaging and platform/desktop, and those two reach
# platform/image, which reaches platform/system at the bottom (the system layer reaches no other
# folder; every layer above reaches it too); the fuzz targets reach what batch reaches, and the batch tool's readers. The
# image layer, the imaging code, the batch tool and the fuzz targets use no Qt Widgets header,
# so a program built on them runs without Qt Widgets. The imaging code is a folder a stage
# (census/, palette/, nearest/, marks/; the save, the zoom and the swatches at its top): what
# lies in a stage's detail/ folder is included by that stage alone (and by the tests and
# benchmarks, which are not checked here).

cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR WIDGETS_HEADERS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckLayers.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${WIDGETS_HEADERS}")
  message(FATAL_ERROR "No Qt Widgets headers in ${WIDGETS_HEADERS}")
endif()

# Every header name Qt Widgets offers, as <QWidget> or <QtWidgets/QWidget> would name it.
file(GLOB widgets_headers RELATIVE "${WIDGETS_HEADERS}" "${WIDGETS_HEADERS}/*")
list(LENGTH widgets_headers widgets_header_count)
if(widgets_header_count LESS 100)
  message(FATAL_ERROR "Only ${widgets_header_count} files in ${WIDGETS_HEADERS}: not Qt Widgets")
endif()

# folder: the project folders its files may include from; "widgets" where Qt Widgets is allowed.
set(allowed_platform/system "platform/system")
set(allowed_platform/image "platform/image;platform/system")
set(allowed_imaging "imaging;platform/image;platform/system")
set(allowed_platform/desktop "platform/desktop;platform/image;platform/system;widgets")
set(allowed_ui "ui;platform/desktop;imaging;platform/image;platform/system;widgets")
set(allowed_app "app;ui;platform/desktop;imaging;platform/image;platform/system;widgets")
set(allowed_batch "batch;imaging;platform/image;platform/system")
set(allowed_fuzz "batch;imaging;platform/image;platform/system;tests")
set(project_folders app ui platform/desktop imaging platform/image platform/system batch fuzz
    tests bench)

set(faults "")
foreach(folder platform/system platform/image imaging platform/desktop ui app batch fuzz)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header
             "${line}")
      set(reached "")
      foreach(other ${project_folders})
        string(FIND "${header}" "${other}/" at)
        if(at EQUAL 0)
          set(reached "${other}")
        endif()
      endforeach()
      if(reached STREQUAL "")
        string(REGEX REPLACE "^QtWidgets/" "" bare "${header}")
        if(header MATCHES "^QtWidgets/" OR bare IN_LIST widgets_headers)
          set(reached widgets)
        endif()
      endif()
      if(NOT reached STREQUAL "" AND NOT reached IN_LIST allowed_${folder})
        string(APPEND faults "\n  ${shown}: ${line} (${folder} must not reach ${reached})")
      endif()
      if(header MATCHES "^imaging/([a-z]+)/detail/")
        set(stage "imaging/${CMAKE_MATCH_1}/")
        string(FIND "${shown}" "${stage}" within)
        if(NOT within EQUAL 0)
          string(APPEND faults "\n  ${shown}: ${line} (the detail of ${stage} is its own)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run the wrong way:${faults}")
endif()
message(STATUS "Every include runs the way the layers allow")
