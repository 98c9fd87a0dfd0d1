# Fuzz targets (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, clang only).
#
# With -DHF_FUZZ=ON every library of the project is built with the fuzzer's coverage counters
# (-fsanitize=fuzzer-no-link) and both sanitizers, and hf_fuzz_targets() makes one executable
# <name>_fuzzer of each fuzz/<name>.cpp, linked with libFuzzer's main. The seed corpus of a target
# is fuzz/corpus/<name>/. `make fuzz-smoke` builds them all and runs each for a short while.
option(HF_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(HF_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HF_FUZZ needs clang: configure with CC=clang CXX=clang++ in a fresh build folder")
  endif()
  if(HF_SANITIZE)
    message(FATAL_ERROR "HF_FUZZ already builds with AddressSanitizer and UBSan: leave HF_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(hf_fuzz_targets)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  add_custom_target(hf_fuzzers)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name}_fuzzer ${source})
    target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${name}_fuzzer PRIVATE HF_FUZZ_SCRATCH_DIR="${PROJECT_BINARY_DIR}/fuzz/scratch")
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(hf_fuzzers ${name}_fuzzer)
  endforeach()
  # The seeds that need the test key or the test configuration are written by this program.
  add_executable(hf_fuzz_seeds ${PROJECT_SOURCE_DIR}/fuzz/seeds/MakeSeeds.cpp)
  target_link_libraries(hf_fuzz_seeds PRIVATE ${ARGN})
  set_target_properties(hf_fuzz_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()
