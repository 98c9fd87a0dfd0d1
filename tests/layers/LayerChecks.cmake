# The layers hold because a file that includes against them does not compile. Each probe in
# probes/ is compiled with the include paths of one layer library (its own and the layers it
# links): a probe reaching above that layer must fail on exactly the forbidden header, and the
# control probe must compile.
#   hf_layer_probe(<probe> <library> [FORBIDDEN <header>])
function(hf_layer_probe probe library)
  cmake_parse_arguments(A "" "FORBIDDEN" "" ${ARGN})
  set(includes "$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>")
  add_test(NAME layers_${probe}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only "-I$<JOIN:${includes},;-I>"
            ${CMAKE_CURRENT_SOURCE_DIR}/layers/probes/${probe}.cpp
    COMMAND_EXPAND_LISTS)
  if(A_FORBIDDEN)
    string(REPLACE "." "\\." pattern "${A_FORBIDDEN}")
    set_tests_properties(layers_${probe} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}: No such file")
  endif()
endfunction()

hf_layer_probe(model_includes_screen  hf_data    FORBIDDEN game/CPuzzleHUD.h)
hf_layer_probe(model_includes_bridge  hf_data    FORBIDDEN bridges/AdMobX.h)
hf_layer_probe(model_includes_client  hf_data    FORBIDDEN server/CServerAPI.h)
hf_layer_probe(model_includes_app     hf_data    FORBIDDEN app/CGameApplication.h)
hf_layer_probe(client_includes_screen hf_server  FORBIDDEN game/CPanelPaketSoalList.h)
hf_layer_probe(client_includes_bridge hf_server  FORBIDDEN bridges/AnalyticsX.h)
hf_layer_probe(ui_includes_model      hf_ui      FORBIDDEN data/Utilities.h)
hf_layer_probe(bridges_include_screen hf_bridges FORBIDDEN game/CPuzzleHUD.h)
hf_layer_probe(screens_include_app    hf_game    FORBIDDEN app/CGameApplication.h)
hf_layer_probe(engine_includes_game   hf_engine  FORBIDDEN data/CCommonUserData.h)
hf_layer_probe(screens_use_the_layers_below hf_game)

# No circle between the folders of src/ and engine/ (tools/layers/include_graph.py).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME layers_include_graph
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/layers/include_graph.py
            --root ${PROJECT_SOURCE_DIR} --fail-on-cycle)
endif()
