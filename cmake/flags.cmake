# The kinds of code in this project. A target says which it is by linking to one of these.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The benchmark builds the decoder for the host at the same level.
set(ORVEX_DECODER_OPTIMISATION -O2)

# Flags from outside, be they CXXFLAGS, LDFLAGS or those of a build type, are for the host programs.
# They are taken out of CMake's variables, so that the boot code is the same whatever they are.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
foreach(kind CXX ASM EXE_LINKER)
    set(outside_${kind} "SHELL:${CMAKE_${kind}_FLAGS} ${CMAKE_${kind}_FLAGS_${build_type}}")
    set(CMAKE_${kind}_FLAGS "")
    set(CMAKE_${kind}_FLAGS_${build_type} "")
endforeach()
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

add_library(any_code INTERFACE)
target_include_directories(any_code INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_options(any_code INTERFACE -Wall -Wextra $<$<BOOL:${ORVEX_WERROR}>:-Werror>)

add_library(hosted INTERFACE)
target_link_libraries(hosted INTERFACE any_code)
target_compile_options(hosted INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:${outside_CXX}>" "$<$<COMPILE_LANGUAGE:ASM>:${outside_ASM}>")
target_link_options(hosted INTERFACE "${outside_CXX}" "${outside_EXE_LINKER}")

add_library(host_code INTERFACE)
target_link_libraries(host_code INTERFACE hosted)
target_compile_options(host_code INTERFACE -O2)

add_library(sanitized_code INTERFACE)
set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
target_link_libraries(sanitized_code INTERFACE hosted)
target_compile_options(sanitized_code INTERFACE -O1 -g1 ${sanitizers})
target_link_options(sanitized_code INTERFACE ${sanitizers})

# No library, no FPU or vector registers, a stack aligned to 4 only, and memory at address 0.
add_library(bare_metal INTERFACE)
target_link_libraries(bare_metal INTERFACE any_code)
target_compile_options(bare_metal INTERFACE
    -Wa,--noexecstack
    "$<$<COMPILE_LANGUAGE:CXX>:-ffreestanding;-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>"
    -fno-stack-protector -fno-asynchronous-unwind-tables -fcf-protection=none -fomit-frame-pointer
    -mgeneral-regs-only -mpreferred-stack-boundary=2
    -fno-delete-null-pointer-checks --param=min-pagesize=0
    -ffunction-sections -fdata-sections)
target_link_options(bare_metal INTERFACE
    -nostdlib LINKER:--build-id=none,--no-warn-rwx-segments
    $<$<BOOL:${ORVEX_WERROR}>:LINKER:--fatal-warnings>)

# The setup: real mode, and nothing that a 386 lacks.
add_library(code16 INTERFACE)
set(real_mode -m16 -march=i386 -mregparm=3 -Oz -flto -fno-pic)
target_link_libraries(code16 INTERFACE bare_metal)
target_compile_options(code16 INTERFACE ${real_mode})
target_link_options(code16 INTERFACE ${real_mode} -mpreferred-stack-boundary=2 -static -no-pie)

# The protected-mode part: runs wherever it lies, without relocations.
add_library(code32 INTERFACE)
target_link_libraries(code32 INTERFACE bare_metal)
target_compile_options(code32 INTERFACE
    -m32 -march=i686 -mtune=generic -fPIE
    --include=${PROJECT_SOURCE_DIR}/lib/hidden_symbols.h)
target_link_options(code32 INTERFACE -m32 -pie LINKER:--no-dynamic-linker)

# Optimised as one program, which makes it a tenth smaller. The objects also hold ordinary code, so
# that a link with -fno-lto keeps every routine.
add_library(small_code32 INTERFACE)
target_link_libraries(small_code32 INTERFACE code32)
target_compile_options(small_code32 INTERFACE -Oz -flto -ffat-lto-objects)

# Kernels, and other programs that are linked for one address.
add_library(fixed_code32 INTERFACE)
target_link_libraries(fixed_code32 INTERFACE bare_metal)
target_compile_options(fixed_code32 INTERFACE -m32 -march=i686 -O2 -fno-pic)
target_link_options(fixed_code32 INTERFACE -m32 -static -no-pie)

# Links a target by a script, into <target>.elf at the top of the build directory.
function(link_by_script target script)
    cmake_path(ABSOLUTE_PATH script)
    target_link_options(${target} PRIVATE -T ${script})
    set_target_properties(${target} PROPERTIES SUFFIX .elf LINK_DEPENDS ${script})
endfunction()
