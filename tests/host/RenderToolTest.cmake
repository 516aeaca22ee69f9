# Runs orvanel-render as a user would: --make-demo, then a render of it through the built plug-in
# (the VST3 by path, or the LV2 by URI from ~/.lv2 under the test's own HOME), with the state moved into
# a fresh instance for the LV2. Checks the exit codes, the report and the written file.
foreach(var TOOL KIND VST3_BINARY_DIR LV2_BUNDLE LV2_URI WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderToolTest.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home/.lv2")
set(ENV{HOME} "${WORK}/home")

function(run_tool out_var)
  execute_process(COMMAND "${TOOL}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "orvanel-render ${ARGN} exited with ${rc}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_tool(demo_report --make-demo demo.wav)
if(NOT EXISTS "${WORK}/demo.wav")
  message(FATAL_ERROR "--make-demo wrote no demo.wav")
endif()

if(KIND STREQUAL "VST3")
  # The target's file lies in <bundle>/Contents/<architecture>/.
  get_filename_component(vst3 "${VST3_BINARY_DIR}/../.." ABSOLUTE)
  set(plugin_args --vst3 "${vst3}")
else()
  get_filename_component(bundle_name "${LV2_BUNDLE}" NAME)
  file(CREATE_LINK "${LV2_BUNDLE}" "${WORK}/home/.lv2/${bundle_name}" SYMBOLIC)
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
if(NOT report MATCHES "Peak: (-?[0-9]+\\.[0-9]+) dBFS")
  message(FATAL_ERROR "the report gives no peak")
endif()
# The demo peaks at -6 dBFS; an all-wet delay of it 6 dB down lies between -40 and 0 dBFS.
set(peak "${CMAKE_MATCH_1}")
if(peak LESS -40 OR peak GREATER 0)
  message(FATAL_ERROR "peak ${peak} dBFS is not between -40 and 0 dBFS")
endif()

# 2 s of demo + 1 s of tail at 48 kHz, stereo, 24 bit: 144000 frames of 6 bytes after the header.
file(SIZE "${WORK}/out dir/rendered.wav" size)
if(size LESS 864000)
  message(FATAL_ERROR "rendered.wav holds ${size} bytes, expected at least 864000")
endif()
