# Sanitizer flags of the fuzz build. Include this file from the top-level
# CMakeLists.txt right after project() (or configure with
# -DCMAKE_PROJECT_INCLUDE=<source>/fuzz/flags.cmake), so that lumo_core and
# everything else of the fuzz configure is instrumented; the fuzz targets
# themselves add the libFuzzer driver in fuzz/CMakeLists.txt.
if(LUMO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
