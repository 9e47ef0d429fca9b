# The hardening Debian builds its packages with (dpkg-buildflags): stack
# protector, fortified string and memory functions, read-only relocations
# resolved at start (relro and -z now). The fuzz build leaves it to the
# sanitizers, and only an optimised build can fortify.
if(NOT LUMO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
