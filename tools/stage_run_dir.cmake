# Copies the game's assets and the font into the run directory (called from the build).
foreach(dir sprites sounds)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  endif()
endforeach()
if(EXISTS ${FONT})
  file(COPY_FILE ${FONT} ${DST}/qx-font.ttf ONLY_IF_DIFFERENT)
endif()
