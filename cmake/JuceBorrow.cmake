# Lets an executable use the JUCE modules that the plug-in's shared-code target already compiled:
# it borrows the include directories and definitions instead of compiling the modules a second time.
function(orvanel_link_shared_code target)
  target_link_libraries(${target} PRIVATE OrvanelDelay)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:OrvanelDelay,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:OrvanelDelay,COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE ${ORVANEL_WARNINGS})
endfunction()
