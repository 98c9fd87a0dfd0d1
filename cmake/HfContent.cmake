# The generated content: sprite sheets, images, particle files, the animation file, fonts and
# sounds, drawn and synthesised by tools/contentgen from assets/manifest/resources.json into the
# build's resource folder (the same folder the question packs go to).
# Debian's interpreter, because the generator needs Debian's Pillow and numpy.
find_program(HF_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(HF_LAME lame)
if(NOT HF_SYSTEM_PYTHON OR NOT HF_LAME)
  message(FATAL_ERROR "The content generator needs /usr/bin/python3 and lame: run scripts/install-deps")
endif()
execute_process(COMMAND ${HF_SYSTEM_PYTHON} -c "import PIL, numpy" RESULT_VARIABLE hf_pil_missing OUTPUT_QUIET ERROR_QUIET)
if(hf_pil_missing)
  message(FATAL_ERROR "The content generator needs python3-pil and python3-numpy: run scripts/install-deps")
endif()

set(HF_CONTENT_DIR ${CMAKE_BINARY_DIR}/assets)
set(hf_content_manifest ${PROJECT_SOURCE_DIR}/assets/manifest/resources.json)
set(hf_content_config ${PROJECT_SOURCE_DIR}/assets/config/hurufall.json)
set(hf_content_stamp ${CMAKE_BINARY_DIR}/contentgen.stamp)
file(GLOB hf_content_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/contentgen/*.py)
add_custom_command(
  OUTPUT ${hf_content_stamp}
  COMMAND ${HF_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tools/contentgen/contentgen.py
          --manifest ${hf_content_manifest} --config ${hf_content_config} --out ${HF_CONTENT_DIR}
          --contact ${CMAKE_BINARY_DIR}/contentgen_contact.png
  COMMAND ${CMAKE_COMMAND} -E touch ${hf_content_stamp}
  DEPENDS ${hf_content_sources} ${hf_content_manifest} ${hf_content_config}
  COMMENT "Generating the game's art, fonts and sounds"
  VERBATIM)
add_custom_target(hf_content ALL DEPENDS ${hf_content_stamp})
foreach(hf_needs_content hurufall hf_test_support)
  if(TARGET ${hf_needs_content})
    add_dependencies(${hf_needs_content} hf_content)
  endif()
endforeach()

# The content test reads what was generated, and decodes the sounds and fonts with the same
# libraries the desktop backend plays and draws them with.
if(TARGET hf_content_tests)
  add_dependencies(hf_content_tests hf_content)
  target_compile_definitions(hf_content_tests PRIVATE
    HF_BUILT_ASSETS_DIR="${HF_CONTENT_DIR}" HF_CONTENT_MANIFEST="${hf_content_manifest}"
    HF_CONTENT_CONFIG="${hf_content_config}")
  pkg_check_modules(HF_SDL_MIXER IMPORTED_TARGET SDL2_mixer)
  pkg_check_modules(HF_SDL_TTF IMPORTED_TARGET SDL2_ttf)
  if(HF_SDL_MIXER_FOUND AND HF_SDL_TTF_FOUND)
    target_link_libraries(hf_content_tests PRIVATE PkgConfig::HF_SDL_MIXER PkgConfig::HF_SDL_TTF)
    target_compile_definitions(hf_content_tests PRIVATE HF_CONTENT_WITH_SDL=1)
  endif()
endif()
