# Instrumented builds. Included before any target exists, so the flags reach every library,
# program and test of the tree.
#
#   -DDBBACKUP_SANITIZE=ON  AddressSanitizer and UndefinedBehaviorSanitizer (gcc or clang); the
#                           first undefined behaviour ends the program instead of being reported
#                           and passed over.
#   -DDBBACKUP_FUZZ=ON      the libFuzzer targets of fuzz/ as well; needs clang
#                           (-DCMAKE_CXX_COMPILER=clang++) and implies the sanitizers.

option(DBBACKUP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DBBACKUP_FUZZ "Build the libFuzzer targets (clang only); implies DBBACKUP_SANITIZE" OFF)

if(DBBACKUP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DBBACKUP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(DBBACKUP_SANITIZE ON CACHE BOOL "Build with AddressSanitizer and UndefinedBehaviorSanitizer" FORCE)
  # Coverage feedback for the fuzzer in all our code; the fuzzer's own main() is linked into
  # the fuzz targets only (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(DBBACKUP_SANITIZE)
  add_compile_options(
    -fsanitize=address,undefined
    -fno-sanitize-recover=undefined
    # A wrong dynamic type still ends the program (halt_on_error below), once ubsan.supp is read.
    -fsanitize-recover=vptr
    -fno-omit-frame-pointer
    -g)
  add_link_options(-fsanitize=address,undefined)

  # The options every run of this build needs, handed to the tests by ctest: the include file
  # below is read by ctest itself before it starts them, so they inherit its environment.
  #
  # lsan.supp: leaks of system libraries that live as long as the process (fontconfig's caches,
  # the Firebird client's, and D-Bus's, which a window on a real X display reaches), not ours.
  # ubsan.supp: the tests that use up every file descriptor on purpose; there the runtime cannot
  # read an object's type (it probes memory through a pipe) and takes a sound object for a
  # broken one.
  set(DBBACKUP_SANITIZER_DIR ${CMAKE_BINARY_DIR}/sanitizer)
  file(WRITE ${DBBACKUP_SANITIZER_DIR}/lsan.supp
    "leak:libfontconfig.so\n"
    "leak:libfbclient.so\n"
    "leak:libdbus-1.so\n")
  file(WRITE ${DBBACKUP_SANITIZER_DIR}/ubsan.supp
    "vptr_check:SettingsLoadTest.cpp\n"
    "vptr_check:SettingsSaveTest.cpp\n")
  file(WRITE ${DBBACKUP_SANITIZER_DIR}/ctest-environment.cmake
    "set(ENV{LSAN_OPTIONS} \"suppressions=${DBBACKUP_SANITIZER_DIR}/lsan.supp:print_suppressions=0\")\n"
    "set(ENV{UBSAN_OPTIONS} \"halt_on_error=1:print_stacktrace=1:suppressions=${DBBACKUP_SANITIZER_DIR}/ubsan.supp\")\n"
    # intercept_tls_get_addr=0: the runtime's record of the dynamic TLS of dlopen'ed libraries
    # (the Firebird client's) comes out garbled for some layouts of the program, and the leak
    # check's tracer then dies at exit on it ("Tracer caught signal 11") after the program has
    # done all its work. Without the record that TLS is no root of the check; what the Firebird
    # client holds there is suppressed above anyway.
    "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0\")\n"
    # Qt 6.8 asks the desktop portal over D-Bus for its settings when a window opens on a real X
    # display, and leaves that call's objects to the end of the process. Qt is built without
    # frame pointers, so their stacks end inside Qt and no suppression can single them out.
    "set(ENV{QT_NO_XDG_DESKTOP_PORTAL} 1)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${DBBACKUP_SANITIZER_DIR}/ctest-environment.cmake)
endif()
