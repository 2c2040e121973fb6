# Compiler warnings for every target of the tree: all of them are the project's own. Qt's and
# GoogleTest's headers come in as system headers (imported targets, /usr/include), so their
# warnings stay out.
#
#   -DDBBACKUP_WERROR=ON  a warning fails the build (scripts/test builds so); off by default, so
#                         that a newer compiler's new warning does not stop a user's build.

option(DBBACKUP_WERROR "Treat compiler warnings as errors" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
endif()

# CMake's own switch: it gives each compiler its flag, and --compile-no-warning-as-error still
# lets a developer build through a warning once.
set(CMAKE_COMPILE_WARNING_AS_ERROR ${DBBACKUP_WERROR})
