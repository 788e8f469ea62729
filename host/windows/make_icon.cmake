# Renders the program's icon: the celebration glyph in white on a rounded square of the product
# mark's colour, in the seven sizes of the icon group, packed into one .ico.
#   cmake -DGLYPH=celebration.svg -DOUTPUT=app_icon.ico -DRSVG=rsvg-convert -DICOTOOL=icotool -P make_icon.cmake
file(READ ${GLYPH} glyph)
string(REGEX MATCHALL "<path[^>]*/>" paths "${glyph}")
if(NOT paths)
  message(FATAL_ERROR "no path in ${GLYPH}")
endif()
string(JOIN "" paths ${paths})
get_filename_component(work ${OUTPUT} DIRECTORY)
set(work ${work}/app_icon)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/app_icon.svg
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
  "<rect width=\"24\" height=\"24\" rx=\"5\" fill=\"#0681AE\"/>"
  "<g fill=\"#FFFFFF\" transform=\"translate(3.6 3.6) scale(0.7)\">${paths}</g></svg>")
set(pngs)
foreach(size 16 24 32 48 64 128 256)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -f png -o ${work}/icon-${size}.png ${work}/app_icon.svg
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rsvg-convert failed for ${size} px")
  endif()
  list(APPEND pngs ${work}/icon-${size}.png)
endforeach()
# 32-bit entries; the largest kept as PNG, as Windows expects for 256 px.
list(REMOVE_ITEM pngs ${work}/icon-256.png)
execute_process(COMMAND ${ICOTOOL} -c -o ${OUTPUT} ${pngs} --raw=${work}/icon-256.png RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "icotool failed")
endif()
