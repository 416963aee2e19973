# How the C++ build stays quick on a 2-core machine (bench/build/run measures
# it). Included by the top-level CMakeLists.txt before any target exists.

# Unity batches: four sources compiled as one unit, so the Beast, Asio, JSON
# and fmt templates they share are instantiated and optimised once, not four
# times. A helper in an anonymous namespace must therefore not share its name
# with one in a neighbouring file of the same target.
option(GLIMMET_UNITY_BUILD "Compile sources in batches of four" ON)
set(CMAKE_UNITY_BUILD ${GLIMMET_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 4)
# GCC takes a file included by a batch for a header and warns about types of
# its anonymous namespace held in coroutine frames.
add_compile_options(-Wno-subobject-linkage)

# -pthread everywhere: the toolkit's flags carry it, and a precompiled header
# is only valid where it was built with the same macros (_REENTRANT).
add_compile_options(-pthread)

# Line tables only (file, line, function) in the default build: backtraces and
# profiles keep their names, objects shrink to a third and compile faster.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
# The checkout's location stays out of the debug info, so that an object
# compiled in one folder is right for any other (and ccache may share it).
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -fdebug-prefix-map=${CMAKE_BINARY_DIR}=build)

# lld links the large test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld GLIMMET_HAVE_LLD)
if(GLIMMET_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# ccache in depend mode (the compiler's own dependency list, no second
# preprocessor run), with paths made relative to the checkout and the working
# folder left out of the hash: worktrees and fresh clones share hits.
# Precompiled headers are only cacheable with these relaxations.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER env
      CCACHE_DEPEND=true CCACHE_NOHASHDIR=true CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()
