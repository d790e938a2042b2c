# The scripted console of the test kit, on its own: it needs only the shared
# code, so the benchmarks drive varnox with it too without GoogleTest. Included
# by the tests and by the benchmarks, made once.
if(NOT TARGET vxtest_console)
  add_library(vxtest_console STATIC ${CMAKE_CURRENT_LIST_DIR}/scripted_console.cpp)
  target_include_directories(vxtest_console PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(vxtest_console PUBLIC vxcommon PRIVATE vx_warnings)
endif()
