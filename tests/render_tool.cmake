# End-to-end runs of tessamura-render: each output once, and the error exits.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/render_run.cmake)

# Width, height and bits per pixel of a BMP file.
function(bmp_header file w h bpp)
  file(READ ${file} hex LIMIT 30 HEX)
  string(SUBSTRING "${hex}" 0 4 magic)
  if(NOT magic STREQUAL "424d")
    message(FATAL_ERROR "${file} is not a BMP")
  endif()
  foreach(field w:36 h:44 bpp:56)
    string(REPLACE ":" ";" pair ${field})
    list(GET pair 0 name)
    list(GET pair 1 offset)
    string(SUBSTRING "${hex}" ${offset} 4 le)
    string(SUBSTRING "${le}" 0 2 lo)
    string(SUBSTRING "${le}" 2 2 hi)
    math(EXPR value "0x${hi}${lo}")
    set(${name} ${value} PARENT_SCOPE)
  endforeach()
endfunction()

function(expect_bmp file ew eh)
  bmp_header(${WORK}/${file} w h bpp)
  if(NOT w EQUAL ew OR NOT h EQUAL eh OR NOT bpp EQUAL 24)
    message(FATAL_ERROR "${file}: ${w} x ${h} at ${bpp} bits, expected ${ew} x ${eh} at 24")
  endif()
endfunction()

# No arguments at all, or none that says what to write: the usage, on stderr, as a usage error,
# and nothing written.
function(expect_usage)
  file(GLOB before ${WORK}/*)
  execute_process(COMMAND ${RENDER} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err WORKING_DIRECTORY ${WORK})
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^usage: tessamura-render" OR NOT out STREQUAL "")
    message(FATAL_ERROR "tessamura-render ${ARGN}: exit ${rc}, expected 2 and the usage on "
                        "stderr\nstdout: ${out}\nstderr: ${err}")
  endif()
  file(GLOB after ${WORK}/*)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "tessamura-render ${ARGN} wrote files: ${after}")
  endif()
endfunction()
expect_usage()
expect_usage(--group 3)
expect_usage(--group all)
expect_usage(--motif missing.png --size 20x10)

run(0 --help)
if(NOT out MATCHES "usage: tessamura-render")
  message(FATAL_ERROR "--help prints no usage")
endif()
# The help lists the formats of the one table, HEIC and AVIF among them.
if(NOT out MATCHES "Formats read: +bmp dib [^\n]* heic heif avif [^\n]* xbm " OR NOT out MATCHES "--fit"
   OR NOT out MATCHES "--symmetry" OR NOT out MATCHES "--elements FILE" OR NOT out MATCHES "1-18")
  message(FATAL_ERROR "--help does not list the formats read, --fit, --symmetry, --elements and the groups:\n${out}")
endif()
run(0 --list)
if(NOT out MATCHES "4\tMobius\tMöbius" OR NOT out MATCHES "17\tD632\tD\\(632\\)"
   OR NOT out MATCHES "18\tDx\tD\\(×\\)")
  message(FATAL_ERROR "--list misses groups:\n${out}")
endif()
if(NOT out MATCHES "19\thop\t∞∞" OR NOT out MATCHES "25\tspinning-jump\t\\*22∞"
   OR NOT out MATCHES "105\tC5\tC5" OR NOT out MATCHES "260\tD60\tD60")
  message(FATAL_ERROR "--list misses the borders or the rosettes:\n${out}")
endif()

# The borders and the rosettes by number, name, caption, crystallographic name and symbol; the
# cell is a border's cell, the square around a rosette's disc (the built-in motif: R = 100 for
# D12, 50 for C2).
foreach(case 23:400:100 p2mg:400:100 spinning-jump:200:200 *22∞:200:200 jump:100:200 D12:200:200
             C2:100:100 *7•:200:200)
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 group)
  list(GET case 1 w)
  list(GET case 2 h)
  run(0 --group ${group} --cell family-cell.bmp)
  expect_bmp(family-cell.bmp ${w} ${h})
endforeach()
# Their sheets: seven borders stacked, C2-C8 above D1-D8.
run(0 --group borders --out borders.bmp)
expect_bmp(borders.bmp 984 2014)
run(0 --group rosettes --symmetry --out rosettes.bmp)
expect_bmp(rosettes.bmp 2028 584)
run(2 --group rosettes --out a.bmp --cell b.bmp)
# A poster lays the strip or the disc out for its own size, a row at a time as any poster: the
# same pixels in every format.
foreach(group 23 D7)
  foreach(ext png bmp ppm)
    run(0 --group ${group} --symmetry --size 333x1211 --out family-poster.${ext})
    run(0 --motif family-poster.${ext} --cell family-poster-${ext}.bmp)
  endforeach()
  foreach(ext bmp ppm)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/family-poster-png.bmp
                            ${WORK}/family-poster-${ext}.bmp RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "the ${ext} poster of ${group} holds other pixels than the png one")
    endif()
  endforeach()
endforeach()
# Their elements on a canvas of --size: the rosette's centre in its middle and its mirrors, the
# glide of a border along the middle of its strip.
run(0 --group D6 --size 301x211 --elements d6.json)
file(READ ${WORK}/d6.json json)
string(JSON symmetry GET "${json}" symmetry)
string(JSON cell GET "${json}" cell)
string(REGEX REPLACE "[ \n]" "" cell "${cell}")
string(JSON n LENGTH "${json}" elements)
set(mirrors 0)
set(centre "")
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  string(JSON kind GET "${json}" elements ${i} kind)
  if(kind STREQUAL "mirror")
    math(EXPR mirrors "${mirrors} + 1")
  elseif(kind STREQUAL "rotation")
    string(JSON order GET "${json}" elements ${i} order)
    string(JSON at GET "${json}" elements ${i} at)
    string(REGEX REPLACE "[ \n]" "" centre "${order}@${at}")
  endif()
endforeach()
if(NOT symmetry STREQUAL "*6•" OR NOT cell STREQUAL "[200,200]" OR NOT mirrors EQUAL 6
   OR NOT centre STREQUAL "6@[150,105]")
  message(FATAL_ERROR "d6.json: ${symmetry}, cell ${cell}, ${mirrors} mirrors, centre ${centre}")
endif()
run(0 --group step --size 500x300 --elements step.json)
file(READ ${WORK}/step.json json)
string(JSON symmetry GET "${json}" symmetry)
string(JSON n LENGTH "${json}" elements)
string(JSON kind GET "${json}" elements 0 kind)
string(JSON y GET "${json}" elements 0 from 1)
if(NOT symmetry STREQUAL "∞×" OR NOT n EQUAL 1 OR NOT kind STREQUAL "glide" OR NOT y EQUAL 149.5)
  message(FATAL_ERROR "step.json: ${symmetry}, ${n} elements, the first a ${kind} at y = ${y}")
endif()

# Group 1 from the built-in motif: canvas, cell (the motif) and thumbnail.
run(0 --out canvas.bmp --cell cell.bmp --thumbnail thumb.bmp)
expect_bmp(canvas.bmp 1200 1000)
expect_bmp(cell.bmp 100 100)
expect_bmp(thumb.bmp 100 100)

# A motif file through the same load as the window, another canvas size, a caption as group.
run(0 --motif cell.bmp --group Toro --size 250x120 --out small.bmp)
expect_bmp(small.bmp 250 120)
run(0 --group "Möbius" --cell mobius.bmp)
expect_bmp(mobius.bmp 200 200)

# --fit shrinks a motif larger than 400 x 400 to fit it, with its proportions; without it the
# motif keeps its size, and a motif that fits is never changed.
run(0 --size 1000x600 --out large.png)
run(0 --motif large.png --fit --group 1 --cell fit-cell.bmp)
expect_bmp(fit-cell.bmp 400 240)
run(0 --motif large.png --group 1 --cell kept-cell.bmp)
expect_bmp(kept-cell.bmp 1000 600)
run(0 --motif cell.bmp --fit --group 1 --cell small-cell.bmp)
expect_bmp(small-cell.bmp 100 100)
run(0 --motif large.png --fit --group Anel --cell fit-anel.bmp)
expect_bmp(fit-anel.bmp 800 240)

# A name without an extension is read by its content.
file(COPY_FILE ${WORK}/large.png ${WORK}/no-extension)
run(0 --motif no-extension --group 1 --cell no-extension-cell.bmp)
expect_bmp(no-extension-cell.bmp 1000 600)

# A picture past 1 GiB is refused in one line that names the limit.
file(WRITE ${WORK}/huge.ppm "P6\n30000 30000\n255\n0123456789")
run(1 --motif huge.ppm --out huge.bmp)
if(NOT err MATCHES "30000 x 30000 pixels, more than the 1 GiB")
  message(FATAL_ERROR "a 30000 x 30000 picture: the limit is not named:\n${err}")
endif()

# Every format the tool writes besides BMP, told by the file's first bytes.
foreach(case png:89504e47 jpg:ffd8ff jpeg:ffd8ff ppm:5036 pgm:5035 pbm:5034 xpm:2f2a2058504d
             ico:00000100 cur:00000100 tif:49492a00 tiff:49492a00 webp:52494646 icns:69636e73
             wbmp:0000)
  string(REPLACE ":" ";" pair ${case})
  list(GET pair 0 ext)
  list(GET pair 1 magic)
  string(LENGTH ${magic} hexlen)
  math(EXPR bytes "${hexlen} / 2")
  run(0 --size 20x10 --out small.${ext})
  file(READ ${WORK}/small.${ext} head LIMIT ${bytes} HEX)
  if(NOT head STREQUAL magic)
    message(FATAL_ERROR "small.${ext} starts with ${head}, not ${magic}")
  endif()
endforeach()
run(1 --out small.xyz)

# A poster in each format written as it goes, and in one made whole, holds the same pixels: each
# read back as the motif of Toro, whose cell is the motif, gives the same BMP.
foreach(ext png tif bmp ppm)
  run(0 --group 17 --size 333x1211 --out poster.${ext})
  run(0 --motif poster.${ext} --cell poster-${ext}.bmp)
  expect_bmp(poster-${ext}.bmp 333 1211)
endforeach()
foreach(ext tif bmp ppm)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/poster-png.bmp
                          ${WORK}/poster-${ext}.bmp RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the ${ext} poster holds other pixels than the png one")
  endif()
endforeach()

# The contact sheet: all eighteen patterns in one picture.
run(0 --group all --out sheet.bmp)
expect_bmp(sheet.bmp 2004 1110)
run(2 --group all --out a.bmp --cell b.bmp)

# The symmetry: --symmetry draws over --out and nothing else; --elements lists, as JSON, the
# elements that meet the canvas, lines cut to it.
run(0 --group Dx --out dx.bmp --elements dx.json)
run(0 --group "D(×)" --symmetry --out dx-symmetry.bmp)
expect_bmp(dx-symmetry.bmp 1200 1000)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/dx.bmp ${WORK}/dx-symmetry.bmp
                RESULT_VARIABLE differ)
if(NOT differ)
  message(FATAL_ERROR "--symmetry drew nothing over the canvas")
endif()
file(READ ${WORK}/dx.json json)
string(JSON group GET "${json}" group)
string(JSON caption GET "${json}" caption)
string(JSON symmetry GET "${json}" symmetry)
if(NOT group STREQUAL "18" OR NOT caption STREQUAL "D(×)" OR NOT symmetry STREQUAL "*×")
  message(FATAL_ERROR "dx.json: group ${group}, caption ${caption}, symmetry ${symmetry}")
endif()
string(JSON cell GET "${json}" cell)
string(JSON canvas GET "${json}" canvas)
string(JSON kind GET "${json}" elements 0 kind)
string(JSON n LENGTH "${json}" elements)
string(REGEX REPLACE "[ \n]" "" cell "${cell}")
string(REGEX REPLACE "[ \n]" "" canvas "${canvas}")
if(NOT cell STREQUAL "[200,200]" OR NOT canvas STREQUAL "[1200,1000]" OR NOT kind STREQUAL "mirror"
   OR n LESS 20)
  message(FATAL_ERROR "dx.json: cell ${cell}, canvas ${canvas}, first ${kind}, ${n} elements")
endif()
# On a canvas of another size every line is cut to it: its ends lie within half a pixel of it.
run(0 --group 11 --size 333x211 --elements d442.json)
file(READ ${WORK}/d442.json json)
string(JSON n LENGTH "${json}" elements)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  string(JSON kind GET "${json}" elements ${i} kind)
  if(kind STREQUAL "rotation")
    set(ends at)
  else()
    set(ends from to)
  endif()
  foreach(end ${ends})
    string(JSON x GET "${json}" elements ${i} ${end} 0)
    string(JSON y GET "${json}" elements ${i} ${end} 1)
    if(x LESS -0.5 OR x GREATER 332.5 OR y LESS -0.5 OR y GREATER 210.5)
      message(FATAL_ERROR "d442.json: element ${i} reaches (${x}, ${y}), off the 333 x 211 canvas")
    endif()
  endforeach()
endforeach()
# Posters get it a band of rows at a time, the same in every format.
foreach(ext png bmp ppm)
  run(0 --group 17 --symmetry --size 333x1211 --out poster-symmetry.${ext})
  run(0 --motif poster-symmetry.${ext} --cell poster-symmetry-${ext}.bmp)
endforeach()
foreach(ext bmp ppm)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/poster-symmetry-png.bmp
                          ${WORK}/poster-symmetry-${ext}.bmp RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the ${ext} poster with --symmetry holds other pixels than the png one")
  endif()
endforeach()
run(0 --group all --symmetry --out sheet-symmetry.bmp)
expect_bmp(sheet-symmetry.bmp 2004 1110)
run(2 --group all --out a.bmp --elements b.json)

# No run needs the platform that the environment names for windows: the pattern runs start
# none, and the contact sheet draws its captions on the offscreen one.
set(RENDER_SAVED ${RENDER})
set(RENDER ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=no-such-platform ${RENDER_SAVED})
run(0 --motif small.jpg --group 17 --out no-platform.bmp)
expect_bmp(no-platform.bmp 1200 1000)
run(0 --group all --out no-platform-sheet.bmp)
expect_bmp(no-platform-sheet.bmp 2004 1110)
set(RENDER ${RENDER_SAVED})

# Errors: usage (2) and failures (1), one line on stderr each.
run(2 --bogus)
run(2 --group 26 --out x.bmp)
run(2 --group C61 --out x.bmp)
run(2 --group D0 --out x.bmp)
run(2 --group)
run(2 --size 0x10)
# A canvas too large says what the limit is: in all for a format that is made whole, a side
# for those written as they go, the header's for BMP and JPEG. A side past 32 bits is too large
# too, not malformed. Nothing is written.
foreach(case 23171x23170:big.ppm:canvas.holds.at.most.536870911.pixels
             1x536870912:big.webp:canvas.holds.at.most.536870911.pixels
             99999999999x1:big.png:side.holds.at.most.2147483647.pixels
             2147483648x1:big.tif:side.holds.at.most.2147483647.pixels
             40000x40000:big.bmp:too.large.for.a.BMP.file
             65501x10:big.jpg:too.large.for.a.JPEG.file)
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 size)
  list(GET case 1 file)
  list(GET case 2 limit)
  run(2 --size ${size} --out ${file})
  if(NOT err MATCHES "${limit}")
    message(FATAL_ERROR "--size ${size} --out ${file}: the limit is not given:\n${err}")
  endif()
  if(EXISTS ${WORK}/${file})
    message(FATAL_ERROR "--size ${size} --out ${file}: a file was written")
  endif()
endforeach()
run(1 --motif missing.png --out not-written.bmp)
run(1 --motif canvas.bmp --out no/such/folder/x.bmp)
file(WRITE ${WORK}/junk.png "not a picture")
run(1 --motif junk.png --out not-written.bmp)
# A PNG cut short: libpng reports it on stderr itself unless kept from it.
run(0 --out whole.png)
file(SIZE ${WORK}/whole.png png_size)
math(EXPR half "${png_size} / 2")
file(COPY_FILE ${WORK}/whole.png ${WORK}/cut.png)
execute_process(COMMAND truncate -s ${half} ${WORK}/cut.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot cut cut.png")
endif()
run(1 --motif cut.png --out not-written.bmp)
if(EXISTS ${WORK}/not-written.bmp)
  message(FATAL_ERROR "a motif that cannot be loaded still gave a canvas")
endif()

# Documents: --document writes the pattern that the command builds, and --motif takes a
# document's motif and pattern back, which --group overrides.
run(0 --motif canvas.bmp --fit --group D632 --size 300x200 --out from-picture.bmp
    --document built.ora)
if(NOT EXISTS ${WORK}/built.ora)
  message(FATAL_ERROR "--document wrote no file")
endif()
file(READ ${WORK}/built.ora head LIMIT 100 HEX)
# "PK\3\4", the name "mimetype" at byte 30, then its content, stored.
if(NOT head MATCHES "^504b0304.*6d696d6574797065.*696d6167652f6f70656e726173746572")
  message(FATAL_ERROR "built.ora does not start as an OpenRaster file: ${head}")
endif()
run(0 --motif built.ora --size 300x200 --out from-document.bmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/from-picture.bmp
                        ${WORK}/from-document.bmp RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the document's pattern differs from the one it was built from")
endif()
run(0 --motif built.ora --group 5 --size 300x200 --out document-as-5.bmp)
run(0 --motif canvas.bmp --fit --group 5 --size 300x200 --out picture-as-5.bmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/document-as-5.bmp
                        ${WORK}/picture-as-5.bmp RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "--group does not override the document's pattern")
endif()
file(WRITE ${WORK}/broken.ora "PK not really")
run(1 --motif broken.ora --out not-written.bmp)
run(1 --group 3 --document no/such/folder/x.ora)
