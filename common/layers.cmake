# The layers of the shared code, bottom first, and the check that every
# #include "..." of common/ points to its own layer or one below.
#
#   cmake -DCOMMON_DIR=<dir> -P layers.cmake
#
# Ends with an error naming each include that points upwards, or a file of
# <dir> that no layer lists (a new file must be given its place here).

set(vx_layer_0 os.h exit_status.h)
set(vx_layer_1 atomic_file.h text.h calendar.h file.h filenames.h data_dir.h status_line.h
               month_manifest.h progress_line.h)
set(vx_layer_2 dayfile.h echo_cells.h names.h stations.h header_search.h autoscale_csv.h results_table.h sao.h
               sao_xml.h archive_tree.h month_run.h)
set(vx_layer_3 font8x8.h raster.h png_write.h sixel.h kitty.h picture_fit.h text_picture.h text_spans.h)
set(vx_layer_4 platform/keys.h platform/screen.h platform/redraw.h platform/backend.h platform/headless.h
               platform/terminal.h platform/window_sdl.h platform/console.h window_frame.h)
set(vx_layer_5 graphics.h platform/program.h cli.h)
set(vx_layer_names "OS seam" "text and files" "day files, names, stations and the shared file formats"
                   "pictures" "devices and console" "drawing and the program runner")

cmake_minimum_required(VERSION 3.25)

if(NOT COMMON_DIR)
  message(FATAL_ERROR "COMMON_DIR is not set")
endif()

# The layer of a header, or -1.
function(vx_layer_of header out)
  set(result -1)
  foreach(level RANGE 0 5)
    if(header IN_LIST vx_layer_${level})
      set(result ${level})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${COMMON_DIR} ${COMMON_DIR}/*.h ${COMMON_DIR}/*.cpp)
list(SORT sources)
set(faults "")
foreach(source ${sources})
  # A .cpp file stands in the layer of its header.
  string(REGEX REPLACE "\\.cpp$" ".h" own_header ${source})
  vx_layer_of(${own_header} own_level)
  if(own_level EQUAL -1)
    string(APPEND faults "\n  ${source}: not in any layer")
    continue()
  endif()
  file(STRINGS ${COMMON_DIR}/${source} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    vx_layer_of(${included} included_level)
    if(included_level EQUAL -1)
      string(APPEND faults "\n  ${source}: includes ${included}, which is in no layer")
    elseif(included_level GREATER own_level)
      list(GET vx_layer_names ${own_level} own_name)
      list(GET vx_layer_names ${included_level} included_name)
      string(APPEND faults "\n  ${source} (${own_name}) includes ${included} (${included_name})")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes against the layers of common/:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of common/ include only their own layer and those below")
