cmake_minimum_required(VERSION 3.22)
# Run as: cmake -DCHECK=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P check_layers_cases.cmake
# Lays out small source trees, runs the layer check on each and compares what it says with
# what it must say: nothing for a sound tree, the named files, folders and includes otherwise.

set(_failures "")

# _tree(<name>) starts a case; _file(<layer> <path below src> <text>) adds a file to it;
# _expect(<regex>...) runs the check: without a regex it must pass, with some it must fail
# and its message must match each of them.
macro(_tree name)
  set(_case ${name})
  set(_root ${WORK}/${name})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root}/src)
  set(_map "")
endmacro()
macro(_file layer rel text)
  file(WRITE ${_root}/src/${rel} "${text}\n")
  string(APPEND _map "file ${layer} ${rel}\n")
endmacro()
macro(_forbid a b)
  string(APPEND _map "forbid ${a} ${b}\n")
endmacro()
function(_expect)
  file(WRITE ${_root}/map.txt "${_map}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DWQSIM_LAYER_MAP=${_root}/map.txt
                          -DWQSIM_SOURCE_DIR=${_root}/src -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "\n *" " " flat "${out}")   # the message is wrapped
  if(ARGC EQUAL 0 AND NOT rc EQUAL 0)
    string(APPEND _failures "${_case}: should pass, failed with:\n${out}\n")
  elseif(ARGC GREATER 0 AND rc EQUAL 0)
    string(APPEND _failures "${_case}: should fail, passed\n")
  endif()
  foreach(re ${ARGN})
    if(NOT flat MATCHES "${re}")
      string(APPEND _failures "${_case}: no \"${re}\" in:\n${out}\n")
    endif()
  endforeach()
  set(_failures "${_failures}" PARENT_SCOPE)
endfunction()

# A sound tree: engines that include downward, a handler that includes its hub and an
# engine, the window forward-declaring an engine type, and an engine whose comment and
# text speak of the window.
_tree(sound)
_file(common common/Num.h "#pragma once")
_file(engines sim/Shape.h "#pragma once\n#include \"common/Num.h\"\n// filled in by TFormPreview\ninline const char* kWho = \"TFormPreview\";")
_file(engines power/Source.h "#pragma once\n#include \"sim/Shape.h\"")
_file(engines reports/Inputs.h "#pragma once\nstruct TReportInputs { int N = 0; };")
_file(app app/TFormPreview.h "#pragma once\n#include \"power/Source.h\"\nstruct TReportInputs;\nclass TFormPreview {\npublic:\n    void Run();\n};")
_file(app app/power/Run.cpp "#include \"app/TFormPreview.h\"\n#include \"power/Source.h\"\nvoid TFormPreview::Run() {}")
_expect()

# Two engine folders that include each other: both named, one include per edge.
_tree(engine_cycle)
_file(engines sim/Shape.h "#pragma once\n#include \"power/Source.h\"")
_file(engines power/Source.h "#pragma once")
_file(engines power/Preview.cpp "#include \"power/Source.h\"\n#include \"sim/Shape.h\"")
_expect("include cycle among the engines folders power, sim:"
        "power -> sim: src/power/Preview.cpp: #include \"sim/Shape.h\""
        "sim -> power: src/sim/Shape.h: #include \"power/Source.h\"")

# A longer circle through three folders is one group.
_tree(three_folder_cycle)
_file(engines sim/A.h "#include \"packs/B.h\"")
_file(engines packs/B.h "#include \"power/C.h\"")
_file(engines power/C.h "#include \"sim/A.h\"")
_expect("include cycle among the engines folders packs, power, sim:"
        "power -> sim: src/power/C.h")

# The hub and a feature's handler folder are folders of their own in the window's layer.
_tree(app_cycle)
_file(app app/TFormPreview.h "#pragma once\n#include \"app/packs/Input.h\"\nclass TFormPreview {};")
_file(app app/packs/Input.h "#pragma once\n#include \"app/TFormPreview.h\"")
_expect("include cycle among the app folders app, app/packs:")

# An engine header that forward-declares the window, or declares a function the window's
# headers declare.
_tree(engine_names_the_window)
_file(app app/TFormPreview.h "#pragma once\nclass TFormPreview {};")
_file(app app/packs/Input.h "#pragma once\nclass TFormPreview;\nint InputOf(const TFormPreview& f);")
_file(engines packs/Calc.h "#pragma once\nclass TFormPreview;\nint Calc(int x);")
_file(engines docs/Form.h "#pragma once\nint InputOf(const int& f);")
_expect("src/packs/Calc.h \\(engines\\): names TFormPreview, declared by the window in src/app/TFormPreview.h"
        "src/docs/Form.h \\(engines\\): names InputOf, declared by the window in src/app/packs/Input.h")

# The rules that were there before: a higher layer, Qt outside gui, a forbidden pair.
_tree(layers_qt_and_pairs)
_file(app app/TFormPreview.h "#pragma once")
_file(engines sim/Run.h "#pragma once")
_file(engines docs/Doc.cpp "#include \"sim/Run.h\"")
_file(ui ui/Control.h "#pragma once\n#include \"app/TFormPreview.h\"\n#include <QWidget>")
_forbid(docs sim)
_expect("src/ui/Control.h \\(ui\\): #include \"app/TFormPreview.h\" is in the higher layer app"
        "src/ui/Control.h: #include <QWidget>: only src/gui includes Qt"
        "src/docs/Doc.cpp: #include \"sim/Run.h\": docs may not include sim")

if(_failures)
  message(FATAL_ERROR "Layer check cases failed:\n${_failures}")
endif()
message(STATUS "every layer check case gave what it must")
