# tessamura-render's --ppi and the sRGB tag of what it writes, end to end.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/render_run.cmake)

# The BMP header's horizontal resolution, in pixels per metre (bytes 38 to 41, little-endian).
function(bmp_ppm file var)
  file(READ ${WORK}/${file} hex OFFSET 38 LIMIT 4 HEX)
  string(SUBSTRING "${hex}" 0 2 b0)
  string(SUBSTRING "${hex}" 2 2 b1)
  string(SUBSTRING "${hex}" 4 2 b2)
  math(EXPR value "0x${b2}${b1}${b0}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()

# 72 dots per inch unless asked otherwise, in the canvas, the cell and the thumbnail alike.
run(0 --group 9 --out out.bmp --cell cell.bmp --thumbnail thumb.bmp)
foreach(f out.bmp cell.bmp thumb.bmp)
  bmp_ppm(${f} ppm)
  if(NOT ppm EQUAL 2835)
    message(FATAL_ERROR "${f}: ${ppm} pixels per metre, expected 2835 (72 dpi)")
  endif()
endforeach()
run(0 --group 9 --ppi 300 --size 40x30 --out out300.bmp --cell cell300.bmp)
foreach(f out300.bmp cell300.bmp)
  bmp_ppm(${f} ppm)
  if(NOT ppm EQUAL 11811)
    message(FATAL_ERROR "${f}: ${ppm} pixels per metre, expected 11811 (300 dpi)")
  endif()
endforeach()
foreach(bad 0 10001 -5 72.5 many)
  run(2 --ppi ${bad} --out bad.png)
  if(EXISTS ${WORK}/bad.png)
    message(FATAL_ERROR "--ppi ${bad} wrote a file")
  endif()
endforeach()

# A PNG says sRGB by its chunk, before its pixels; JPEG, TIFF and WebP by an embedded profile
# (JPEG's APP2 "ICC_PROFILE", TIFF's tag 34675, WebP's ICCP chunk).
run(0 --group 17 --size 64x48 --out p.png --cell c.jpg --thumbnail t.tif)
run(0 --group 17 --size 64x48 --out w.webp)
file(READ ${WORK}/p.png png HEX)
string(FIND "${png}" "73524742" srgb)  # "sRGB"
string(FIND "${png}" "49444154" idat)  # "IDAT"
if(srgb LESS 0 OR srgb GREATER idat)
  message(FATAL_ERROR "p.png has no sRGB chunk before its pixels")
endif()
file(READ ${WORK}/c.jpg jpg HEX)
string(FIND "${jpg}" "4943435f50524f46494c45" icc)  # "ICC_PROFILE"
file(READ ${WORK}/t.tif tif HEX)
string(FIND "${tif}" "7387" tag)  # 34675 (0x8773) as a little-endian TIFF writes it
file(READ ${WORK}/w.webp webp HEX)
string(FIND "${webp}" "49434350" iccp)  # "ICCP"
if(icc LESS 0 OR tag LESS 0 OR iccp LESS 0)
  message(FATAL_ERROR "a profile is missing: JPEG ${icc}, TIFF ${tag}, WebP ${iccp}")
endif()
