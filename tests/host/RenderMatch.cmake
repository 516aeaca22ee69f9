# Included by RenderToolTest.cmake for KIND=Match, after demo.wav is made: the demo with the same settings
# through the plug-in's processor in orvanel-render-inprocess, through the built VST3 and through the LV2
# bundle. The three run the same render sequence (tools/host/RenderSequence.h), so the plug-in files must
# give what the processor gives.
#
# One delay time for both lines: with Del1 != Del2 the plug-in draws the second-stage grain rate
# ("grainfreq1") at random at every refresh, and two renders of the same settings differ; with equal
# times every grain reads the same delay and the draw changes nothing.
set(settings
  --set DelayChooser=0 --set Del1=250 --set Del2=250 --set DryWet=0.5 --set Feedback=0.5
  --set HighPassFreq=120 --set LowPassFreq=6000 --set Overdrive=20 --set Color=0.3
  --set OutputGain=-6 --tail-seconds 1)

run_expecting(0 inprocess_report "${INPROCESS_TOOL}" --in demo.wav --out inprocess.wav ${settings})
run_tool(vst3_report --vst3 "${vst3}" --in demo.wav --out vst3.wav ${settings})
run_tool(lv2_report --lv2 "${LV2_URI}" --in demo.wav --out lv2.wav ${settings})

foreach(report inprocess_report vst3_report lv2_report)
  if(NOT ${report} MATCHES "Loaded: Orvanel Delay")
    message(FATAL_ERROR "${report} does not name the plug-in")
  endif()
  check_peak("${${report}}")
endforeach()

# The WAVs hold 24-bit samples: one step is 2^-23 = 1.2e-7. The processor's code is the same object code
# in all three, fed the same input, so the floats it computes agree; what may differ is a parameter value
# that travels as a float through a wrapper (the LV2 takes plain values at its ports and converts them back
# to the processor's normalised values), which can flip a rounding: measured 0 for the VST3 and one step
# for the LV2. 1e-6 allows 8 steps and lies 110 dB below the demo's peak; a real fault (a parameter not
# applied, a block misplaced, a 0.1 dB gain error) differs by 1e-3 or more.
set(tolerance 1e-6)
foreach(format vst3 lv2)
  run_tool(compare_report --compare inprocess.wav ${format}.wav --tolerance ${tolerance})
  if(NOT compare_report MATCHES "\nMatch")
    message(FATAL_ERROR "${format}.wav does not match inprocess.wav")
  endif()
endforeach()

# The comparison itself: the same render 1 dB quieter differs by about 0.05 at the peak and must not match.
string(REPLACE "OutputGain=-6" "OutputGain=-7" quieter_settings "${settings}")
run_expecting(0 quieter_report "${INPROCESS_TOOL}" --in demo.wav --out quieter.wav ${quieter_settings})
run_expecting(4 compare_report "${TOOL}" --compare inprocess.wav quieter.wav --tolerance ${tolerance})
