# Warnings, floating-point rules and sanitizers shared by every target.
add_compile_options(-Wall -Wextra)

# Single precision must really be single precision and every target must compute the same samples:
# SSE2 arithmetic everywhere (also on i686, where the x87 unit would otherwise be used) and no fused
# multiply-add contraction.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
