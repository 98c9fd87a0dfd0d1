# Libraries are made from every .cpp in their folders, so adding a file to a folder needs no edit here.
#   hf_library(<name> DIRS <folders relative to the current source dir> [DEPS <targets>])
function(hf_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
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
