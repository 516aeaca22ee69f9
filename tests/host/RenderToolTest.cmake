# Runs orvanel-render as a user would: --make-demo, then a render of it through the built plug-in
# (the VST3 by path, or the LV2 by URI from ~/.lv2 under the test's own HOME), with the state moved into
# a fresh instance for the LV2. Checks the exit codes, the report and the written file.
# KIND=Match instead renders the demo with one group of settings through orvanel-render-inprocess
# (INPROCESS_TOOL: the plug-in's processor in that process), the built VST3 and the LV2 bundle, and
# compares the three WAVs sample by sample.
# Works in WORK, or else in a folder of its own that mktemp makes under WORK_PARENT (TMPDIR, /tmp) and that
# is removed afterwards: two runs of this test at once (two CTest runs of one build) never share one.
foreach(var TOOL KIND VST3_BINARY_DIR LV2_BUNDLE LV2_URI)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderToolTest.cmake needs -D${var}=...")
  endif()
endforeach()
if(KIND STREQUAL "Match" AND NOT DEFINED INPROCESS_TOOL)
  message(FATAL_ERROR "RenderToolTest.cmake needs -DINPROCESS_TOOL=... for KIND=Match")
endif()

if(NOT DEFINED WORK)
  if(NOT DEFINED WORK_PARENT)
    set(WORK_PARENT "$ENV{TMPDIR}")
    if(WORK_PARENT STREQUAL "")
      set(WORK_PARENT /tmp)
    endif()
  endif()
  file(MAKE_DIRECTORY "${WORK_PARENT}")
  execute_process(COMMAND mktemp -d "${WORK_PARENT}/render-tool-${KIND}.XXXXXX"
    RESULT_VARIABLE rc OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${work}")
    message(FATAL_ERROR "mktemp could not make a folder under ${WORK_PARENT}")
  endif()
  # The checks run in a CMake of their own, so that the folder goes also when one of them fails.
  set(pass)
  foreach(var TOOL INPROCESS_TOOL KIND VST3_BINARY_DIR LV2_BUNDLE LV2_URI)
    if(DEFINED ${var})
      list(APPEND pass "-D${var}=${${var}}")
    endif()
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${pass} "-DWORK=${work}" -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE rc)
  file(REMOVE_RECURSE "${work}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the checks in ${work} failed (${rc})")
  endif()
  return()
endif()

file(MAKE_DIRECTORY "${WORK}/home/.lv2")
set(ENV{HOME} "${WORK}/home")

# Runs an executable in WORK; its exit code must be `expected_rc`. The output goes to out_var.
function(run_expecting expected_rc out_var)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL expected_rc)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} exited with ${rc}, expected ${expected_rc}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(run_tool out_var)
  run_expecting(0 out "${TOOL}" ${ARGN})
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The demo peaks at -6 dBFS; a delay of it 6 dB down lies between -40 and 0 dBFS.
function(check_peak report)
  if(NOT report MATCHES "Peak: (-?[0-9]+\\.[0-9]+) dBFS")
    message(FATAL_ERROR "the report gives no peak")
  endif()
  set(peak "${CMAKE_MATCH_1}")
  if(peak LESS -40 OR peak GREATER 0)
    message(FATAL_ERROR "peak ${peak} dBFS is not between -40 and 0 dBFS")
  endif()
endfunction()

# The target's file lies in <bundle>/Contents/<architecture>/.
get_filename_component(vst3 "${VST3_BINARY_DIR}/../.." ABSOLUTE)
get_filename_component(bundle_name "${LV2_BUNDLE}" NAME)
file(CREATE_LINK "${LV2_BUNDLE}" "${WORK}/home/.lv2/${bundle_name}" SYMBOLIC)

run_tool(demo_report --make-demo demo.wav)
if(NOT EXISTS "${WORK}/demo.wav")
  message(FATAL_ERROR "--make-demo wrote no demo.wav")
endif()

if(KIND STREQUAL "Match")
  include("${CMAKE_CURRENT_LIST_DIR}/RenderMatch.cmake")
  return()
endif()

if(KIND STREQUAL "VST3")
  set(plugin_args --vst3 "${vst3}")
else()
  set(plugin_args --lv2 "${LV2_URI}" --state-roundtrip)
endif()

run_tool(report ${plugin_args} --in demo.wav --out "out dir/rendered.wav"
  --set DelayChooser=0 --set Del1=250 --set Del2=375 --set DryWet=1 --set OutputGain=-6 --tail-seconds 1)

if(NOT report MATCHES "Loaded: Orvanel Delay")
  message(FATAL_ERROR "the report does not name the plug-in")
endif()
if(NOT report MATCHES "Wrote: [^\n]*/out dir/rendered\\.wav")
  message(FATAL_ERROR "the report does not say where the result is")
endif()
check_peak("${report}")

# 2 s of demo + 1 s of tail at 48 kHz, stereo, 24 bit: 144000 frames of 6 bytes after the header.
file(SIZE "${WORK}/out dir/rendered.wav" size)
if(size LESS 864000)
  message(FATAL_ERROR "rendered.wav holds ${size} bytes, expected at least 864000")
endif()
