# The ionosphere models of the benchmark and the scorer of the autoscaler's
# accuracy. Included from the top when the tests or the benchmarks are built:
# bench/autoscale_accuracy.sh and the accuracy test (tests/accuracy) use them.
set(vx_bench_dir ${CMAKE_SOURCE_DIR}/bench)

# The second model: parabolic layers whose densities add (autoscale_model.cpp).
add_library(vxautoscale_model STATIC ${vx_bench_dir}/autoscale_model.cpp)
target_include_directories(vxautoscale_model PUBLIC ${vx_bench_dir})
target_link_libraries(vxautoscale_model PUBLIC vxcommon vxsynth_lib PRIVATE vx_warnings)
add_executable(autoscale_model ${vx_bench_dir}/autoscale_model_main.cpp)
target_link_libraries(autoscale_model PRIVATE vxautoscale_model vx_warnings)
set_target_properties(autoscale_model PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The third model: Chapman and Epstein layers, virtual heights of both waves
# from the Appleton-Hartree group index with the station's dip, absorption.
add_library(vxah_model STATIC ${vx_bench_dir}/magnetoionic.cpp ${vx_bench_dir}/ah_model.cpp)
target_include_directories(vxah_model PUBLIC ${vx_bench_dir})
target_link_libraries(vxah_model PUBLIC vxcommon vxsynth_lib PRIVATE vx_warnings)
add_executable(ah_model ${vx_bench_dir}/ah_model_main.cpp)
target_link_libraries(ah_model PRIVATE vxah_model vx_warnings)
set_target_properties(ah_model PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The scorer: a library for the accuracy test, and the program of the
# benchmark script. Its confidence plot is drawn with cairo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VX_SCORE_CAIRO REQUIRED IMPORTED_TARGET cairo)
add_library(vxautoscale_score STATIC ${vx_bench_dir}/score.cpp ${vx_bench_dir}/score_plot.cpp)
target_include_directories(vxautoscale_score PUBLIC ${vx_bench_dir})
target_link_libraries(vxautoscale_score PUBLIC vxcommon PRIVATE PkgConfig::VX_SCORE_CAIRO vx_warnings)
add_executable(autoscale_score ${vx_bench_dir}/autoscale_score.cpp)
target_link_libraries(autoscale_score PRIVATE vxautoscale_score vx_warnings)
set_target_properties(autoscale_score PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
