# The packaged question packs: every assets/packs/*.txt, checked and sealed by the built hftool
# into the build's resource folder as category_list.bin and category_detail_<id>.bin.
# Included after the hftool target is defined.
set(HF_BUILT_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
file(GLOB hf_pack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/packs/*.txt)
list(SORT hf_pack_sources)

# The output names follow the ids inside the files, so a changed file reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hf_pack_sources})
set(hf_pack_outputs ${HF_BUILT_ASSETS_DIR}/category_list.bin)
foreach(pack IN LISTS hf_pack_sources)
  file(STRINGS ${pack} id_line REGEX "^[ \t]*id[ \t]*:[ \t]*[0-9]+[ \t]*$" LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9]+" pack_id "${id_line}")
  if(pack_id)
    list(APPEND hf_pack_outputs ${HF_BUILT_ASSETS_DIR}/category_detail_${pack_id}.bin)
  endif()
endforeach()

set(hf_pack_config ${PROJECT_SOURCE_DIR}/assets/config/hurufall.json)
add_custom_command(
  OUTPUT ${hf_pack_outputs}
  COMMAND hftool --config ${hf_pack_config} pack build --out ${HF_BUILT_ASSETS_DIR} ${hf_pack_sources}
  DEPENDS hftool ${hf_pack_sources} ${hf_pack_config}
  COMMENT "Building the question packs"
  VERBATIM)
add_custom_target(hf_packs ALL DEPENDS ${hf_pack_outputs})
if(TARGET hurufall)
  add_dependencies(hurufall hf_packs)
endif()
