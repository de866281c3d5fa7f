# Makes the scoreboard's directory DEST from the page's files in SOURCE and the MQTT client
# MQTT (the npm package's browser build), copying only what changed.
file(MAKE_DIRECTORY ${DEST})
foreach(f index.html scoreboard.css score.js board.js)
  file(COPY_FILE ${SOURCE}/${f} ${DEST}/${f} ONLY_IF_DIFFERENT)
endforeach()
if(EXISTS ${MQTT})
  file(COPY_FILE ${MQTT} ${DEST}/mqtt.min.js ONLY_IF_DIFFERENT)
else()
  file(REMOVE ${DEST}/mqtt.min.js)
  message(STATUS "The MQTT client for the scoreboard is not installed (./pellow web installs it)")
endif()
