# The game built by emscripten (scripts/build-web): the libraries of platform/web/deps in place of
# the system's SDL, every program a WebAssembly program. The test programs and the game's programs
# run under node on the real file system; the pages (platform/web/CMakeLists.txt) run in a browser.
set(QORV_WEB_DEPS "" CACHE PATH "The libraries built by scripts/build-web")
if(NOT EXISTS "${QORV_WEB_DEPS}/lib/libqorv_sdl.a")
  message(FATAL_ERROR "The web build needs QORV_WEB_DEPS: the libraries scripts/build-web makes")
endif()
set(web_lib ${QORV_WEB_DEPS}/lib)
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QORV_WEB_DEPS}/include/SDL;${QORV_WEB_DEPS}/include"
  INTERFACE_LINK_LIBRARIES "${web_lib}/libqorv_sdl_mixer.a;${web_lib}/libqorv_mikmod.a;${web_lib}/libqorv_sdl_image.a;${web_lib}/libqorv_png.a;${web_lib}/libqorv_jpeg.a;${web_lib}/libqorv_z.a;${web_lib}/libqorv_sdl.a")
# GoogleTest built for WebAssembly too.
list(APPEND CMAKE_FIND_ROOT_PATH ${QORV_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${QORV_WEB_DEPS})

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# SDL_Delay gives the page back to the browser (ASYNCIFY); the runtime's exit runs the atexit work
# (the recording of the session is written there).
add_link_options(-O2 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576 "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/library.js")
# Programs other than the pages run under node on the real file system, with the environment of
# the shell that started them.
set(web_node $<NOT:$<BOOL:$<TARGET_PROPERTY:QORV_PAGE>>>)
add_link_options($<${web_node}:-sNODERAWFS=1> $<${web_node}:-sENVIRONMENT=node>
  "$<${web_node}:SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/node.js>")
# Debian's header-only stb (the tools' tests write pictures with it), without the rest of /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web-include)
file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/web-include/stb SYMBOLIC)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/web-include)
