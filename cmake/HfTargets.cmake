# Libraries are made from every .cpp in their folders, so adding a file to a folder needs no edit here.
#   hf_library(<name> DIRS <folders relative to the current source dir> [DEPS <targets>]
#              [INCLUDE_ROOT <prefix> <folder>])
# A layer names its INCLUDE_ROOT: its headers are included as "<prefix>/File.h" from a directory
# that holds only that folder (see hf_include_root), so a library sees the headers of the layers it
# links and no others; an include against the layers fails to compile. Without one (tests and
# tools) the source tree and src/ are the include paths.
function(hf_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;INCLUDE_ROOT" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(A_INCLUDE_ROOT)
    list(GET A_INCLUDE_ROOT 0 prefix)
    list(GET A_INCLUDE_ROOT 1 folder)
    hf_include_root(roots ${prefix} ${folder})
  else()
    set(roots ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${roots})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${roots})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# Sets <out> to a directory of the build that holds one entry, <prefix>, a link to <folder>: the
# include root through which "<prefix>/File.h" reaches that folder and nothing beside it.
function(hf_include_root out prefix folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${prefix})
  file(MAKE_DIRECTORY ${root})
  # Made again at each configure, so a moved source tree is followed.
  file(REMOVE ${root}/${prefix})
  file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# One test binary per folder under tests/ (tests/<area>/*.cpp -> hf_<area>_tests).
function(hf_test_area area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(hf_${area}_tests ${srcs})
  target_link_libraries(hf_${area}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(hf_${area}_tests PRIVATE
    HF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HF_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(hf_${area}_tests DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES TIMEOUT 300)
endfunction()

# A program whose Java host calls the game's natives: the bridges are linked whole (nothing in the
# program refers to the natives, the host's VM looks them up) and the program's symbols exported,
# so that the host's System.loadLibrary("hurufall") finds them in the program itself.
function(hf_export_java_natives target)
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:hf_bridges>" "LINKER:--no-whole-archive")
  add_dependencies(${target} hf_bridges)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# Compiles every .java file under the given folders into OUTPUT (emptied first) with javac; the
# custom target <name> is up to date when the classes are.
#   hf_java_classes(<name> OUTPUT <classes dir> DIRS <folders>)
function(hf_java_classes name)
  cmake_parse_arguments(A "" "OUTPUT" "DIRS" ${ARGN})
  set(java_srcs)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${dir}/*.java)
    list(APPEND java_srcs ${s})
  endforeach()
  add_custom_command(
    OUTPUT ${A_OUTPUT}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${A_OUTPUT}
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d ${A_OUTPUT} ${java_srcs}
    COMMAND ${CMAKE_COMMAND} -E touch ${A_OUTPUT}.stamp
    DEPENDS ${java_srcs}
    COMMENT "Compiling the Java classes of ${name}")
  add_custom_target(${name} ALL DEPENDS ${A_OUTPUT}.stamp)
endfunction()
