# Compiler and linker flags of the engine, read by the Makefile and by CMakeLists.txt,
# so that `make` and the CMake builds cannot drift apart. Only "NAME = value" lines and
# comments: CMake reads this file too.

VERSION = 1.0
CXXSTD = -std=c++20
OPTIMIZE = -O3 -DNDEBUG
WARNINGS = -Wall -Wextra -Wshadow
# GCC 12 reports false -Wrestrict positives inside std::string at -O3.
WARNINGS_GCC = -Wno-restrict
# The evaluation's blended tables are computed at compile time.
CXXFLAGS_CLANG = -fconstexpr-steps=100000000

# The engine is one statically linked program: position-independent code would only add
# an address computation to every table lookup (and on 32-bit x86 tie up a register for
# the global offset table). Sanitizer and fuzzing builds keep the compiler's default.
NOPIE_COMPILE = -fno-pie
NOPIE_LINK = -no-pie
# With glibc, the whole archive of libpthread keeps static threads working; Windows
# needs only -static to carry the C++ runtime and winpthreads inside the .exe.
STATIC_LINK = -static -Wl,--whole-archive -lpthread -Wl,--no-whole-archive
STATIC_LINK_WINDOWS = -static

# Link-time optimisation of the optimised builds: the whole engine is optimised as one
# unit, so the hot calls between files (search into evaluation and board) are inlined.
# GCC runs its link-time jobs in parallel. clang's objects are LLVM bitcode, which the
# GNU linkers read through LLVM's plugin (Debian's llvm-N-linker-tools, which Debian 12's
# clang brings along and scripts/deps.sh installs where it is missing); the link is
# given the optimisation level too, or clang's link-time passes run at -O2.
LTO_GCC = -flto=auto
LTO_CLANG = -flto

# Instruction sets: ARCH=name compiles with ARCH_name where a line below names it, and
# with -march=name otherwise (x86-64-v2, x86-64-v3, ...).
ARCH_generic =
ARCH_native = -march=native
ARCH_x86-32 = -m32
# 32-bit x86 with the x86-64-v2 set (POPCNT, SSE4.2): a 32-bit system on a processor
# since about 2009. ARCH=x86-32 runs on any i686.
ARCH_x86-32-v2 = -m32 -march=x86-64-v2
ARCH_armv8 = -march=armv8-a

# WebAssembly with Emscripten (make wasm). The engine keeps its two threads on the
# runtime's threads: main() runs on a thread of its own (PROXY_TO_PTHREAD), so that the
# JavaScript thread that hosts it never blocks, and the two threads' workers are made at
# start (PTHREAD_POOL_SIZE). Both stacks are 8 MB, as a Linux thread's; the runtime ends
# when main() returns (EXIT_RUNTIME). Memory grows as tables are made, up to 2 GB.
WASM_FLAGS = -pthread
WASM_THREADS = -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1 -sPTHREAD_POOL_SIZE=2 -sTOTAL_STACK=8388608 -sDEFAULT_PTHREAD_STACK_SIZE=8388608
WASM_MEMORY = -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=2147483648
WASM_EXPORTS = -sENVIRONMENT=web,worker,node -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tessaryn_input,_tessaryn_end_input -sEXPORTED_RUNTIME_METHODS=ccall
