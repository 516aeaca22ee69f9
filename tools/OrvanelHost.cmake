# Lets a target use orvanel_host: links it and borrows its JUCE include directories and definitions
# (the JUCE modules are compiled once, inside orvanel_host, and linked privately).
function(orvanel_use_host target)
  target_link_libraries(${target} PRIVATE orvanel_host)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:orvanel_host,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:orvanel_host,COMPILE_DEFINITIONS>)
endfunction()
