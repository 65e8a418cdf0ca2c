# TarnWeb.cmake -- the browser build's flags (emscripten): threads as on the desktop, main() on a worker
include_guard(GLOBAL)

# The engine's streaming thread and the shell's game thread stay threads: every object is built for
# shared memory and atomics.
add_compile_options(-pthread)
add_link_options(-pthread)
# 128-bit vectors, in every browser since 2021 (Chrome 91, Firefox 89, Safari 16.4): the blitter's
# eight-pixel blocks become vector code and the mixing routines gain their vector form.
add_compile_options(-msimd128)

set(_tarn_web_exports _main _malloc _tarn_web_key _tarn_web_release_keys _tarn_web_pad _tarn_web_frame
    _tarn_web_watch_offer _tarn_web_watch_caught_up _tarn_web_watch_close)
list(JOIN _tarn_web_exports "," _tarn_web_exports)
set(TARN_WEB_LINK_OPTIONS
    # main() runs on a worker, so the game may block and sleep as it does on the desktop while the
    # page's thread stays free for events, frames and sound.
    -sPROXY_TO_PTHREAD=1
    # That worker, the game thread, the sound streaming thread and the feeder of the page's audio
    # ring, made ahead so that starting them never waits for the page.
    -sPTHREAD_POOL_SIZE=5
    # Fixed memory: growing shared memory would leave the page's views of it stale.
    -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web,worker
    -sEXPORTED_FUNCTIONS=${_tarn_web_exports}
    # The page keeps the settings folder in IndexedDB (IDBFS), mounted and read back before main().
    -sEXPORTED_RUNTIME_METHODS=ccall,FS,addRunDependency,removeRunDependency
    -lidbfs.js
    # The page learns that the program has ended (Escape, or the demo's end) through onExit.
    -sEXIT_RUNTIME=1
    # The packed data (tarnholme-data.js) is loaded into the virtual file system before main().
    -sFORCE_FILESYSTEM=1)

# node as it runs the test suites and measurements: emscripten's loader takes node's fetch (new in
# node 18) for a browser's and cannot fetch a file path with it, so node is asked not to offer it.
set(TARN_WEB_NODE node --no-experimental-fetch)
# The test suites under node: main() on a worker so that the tests may start and join threads.
set(TARN_WEB_TEST_LINK_OPTIONS
    -sPROXY_TO_PTHREAD=1
    -sPTHREAD_POOL_SIZE=8
    -sINITIAL_MEMORY=512MB
    -sENVIRONMENT=node,worker
    -sNODERAWFS=1
    -sEXIT_RUNTIME=1)
