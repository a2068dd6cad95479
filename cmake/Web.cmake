# The browser build: emscripten, with the libraries scripts/web built into BRIM_WEB_PREFIX.
# Defines the same targets the desktop build gets from its packages, so the folder libraries
# link alike; the pieces the browser does not have (libcurl, libnotify, epoxy) are empty and
# their backends give way to the browser's (fetch, the online flag, WebGL2).
if(NOT BRIM_WEB_PREFIX)
  message(FATAL_ERROR "BRIM_WEB_PREFIX is not set: build the browser version with scripts/web")
endif()
set(prefix "${BRIM_WEB_PREFIX}")
if(NOT BRIM_WEB_OUT)
  set(BRIM_WEB_OUT "${CMAKE_BINARY_DIR}/out")
endif()

# Exceptions are caught (bad content files and damaged saves report and go on).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(brim_web_import name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${W_LIBS})
    if(NOT EXISTS "${prefix}/lib/lib${l}.a")
      message(FATAL_ERROR "${prefix}/lib/lib${l}.a is missing: run scripts/web to build the web libraries")
    endif()
    list(APPEND libs "${prefix}/lib/lib${l}.a")
  endforeach()
  set(incs "${prefix}/include")
  foreach(i ${W_INCLUDES})
    list(APPEND incs "${prefix}/include/${i}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_LINK_LIBRARIES "${libs}" INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

brim_web_import(SQLite::SQLite3 LIBS sqlite3)
brim_web_import(nlohmann_json::nlohmann_json)
brim_web_import(CLI11::CLI11)
brim_web_import(glm::glm)
brim_web_import(spdlog::spdlog LIBS fmt DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
brim_web_import(PkgConfig::SDL2 LIBS SDL2_ttf freetype SDL2_mixer SDL2 INCLUDES SDL2)
brim_web_import(PkgConfig::EPOXY)
brim_web_import(PkgConfig::LIBNOTIFY)
brim_web_import(CURL::libcurl)
set(BULLET_INCLUDE_DIRS "${prefix}/include/bullet")
set(BULLET_LIBRARIES "${prefix}/lib/libBulletDynamics.a" "${prefix}/lib/libBulletCollision.a"
    "${prefix}/lib/libLinearMath.a")

# Debian links stb's implementations as a library; here they are compiled in.
file(WRITE "${CMAKE_BINARY_DIR}/stb_impl.c"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n")
add_library(stb STATIC "${CMAKE_BINARY_DIR}/stb_impl.c")
target_include_directories(stb PUBLIC "${prefix}/include")

# Content and fonts are packed into one file the page loads before the game starts.
set(BRIM_CONTENT_DIR "/content")
set(BRIM_WEB_FONTS "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

function(brim_web_executable target)
  set(web "${CMAKE_SOURCE_DIR}/src/app/web")
  # SHELL: keeps each option with its value (CMake would merge the repeated option words).
  set(pack "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
  foreach(f ${BRIM_WEB_FONTS})
    list(APPEND pack "SHELL:--preload-file ${f}@${f}")
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${BRIM_WEB_OUT}")
  # The packed content follows the content folder.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/pre.js" ${content})
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web,node
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=['_main','_brim_web_save','_brim_web_text','_brim_web_key','_brim_web_tilt','_brim_web_locate','_brim_web_scene','_brim_web_speed','_brim_web_pref','_brim_web_hit','_brim_web_open','_brim_web_clicks','_brim_web_steer','_brim_web_scroll','_malloc','_free']"
    "SHELL:--pre-js ${web}/pre.js"
    ${pack})
  # The page and its script sit beside the game's files.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web}/index.html" "${web}/page.js" "${BRIM_WEB_OUT}/")
endfunction()
