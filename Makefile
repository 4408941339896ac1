# Builds the engine with GNU make and a C++20 compiler alone (no CMake, nothing
# installed, no network). `make help` lists the targets and variables. The flags come
# from flags.mk, which the CMake build (tests, sanitizers, fuzzing, benchmarks) reads too.

include flags.mk

CXX ?= g++
# The compiler's target decides the defaults: x86-64-v2 on x86-64, armv8 on aarch64,
# an .exe statically linked for Windows.
MACHINE := $(shell $(CXX) -dumpmachine 2>/dev/null)
ifeq ($(MACHINE),)
  ifneq ($(filter-out help clean uninstall wasm,$(or $(MAKECMDGOALS),all)),)
    $(error cannot run the compiler '$(CXX)')
  endif
endif
IS_CLANG := $(if $(findstring clang,$(shell $(CXX) --version 2>/dev/null)),1,)
WINDOWS := $(if $(findstring mingw,$(MACHINE)),1,)

ifneq ($(findstring x86_64,$(MACHINE)),)
  ARCH ?= x86-64-v2
else ifneq ($(findstring aarch64,$(MACHINE)),)
  ARCH ?= armv8
else
  ARCH ?= generic
endif
# A build for another Linux processor is named after it (tessaryn-aarch64), so that it
# never overwrites this machine's ./tessaryn; a Windows build is tessaryn.exe.
HOST := $(shell uname -m)
CROSS_CPU := $(if $(MACHINE),$(if $(WINDOWS)$(findstring $(HOST),$(MACHINE)),,$(firstword $(subst -, ,$(MACHINE)))),)
PROGRAM := tessaryn$(if $(WINDOWS),.exe,)
EXE ?= $(if $(CROSS_CPU),tessaryn-$(CROSS_CPU),$(PROGRAM))
# install keeps a name given as EXE=..., and installs a default-named cross build as the
# target's own tessaryn.
INSTALL_NAME = $(if $(filter file,$(origin EXE)),$(PROGRAM),$(notdir $(EXE)))
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man/man6
# Runs a binary of the target for profile-build: wine or qemu-user for a cross build.
RUN ?= $(if $(WINDOWS)$(CROSS_CPU),scripts/run-binary.sh,)

# Link-time optimisation: on unless LTO=off (a quicker rebuild while editing).
LTO ?= on
LTO_FLAGS = $(if $(filter off,$(LTO)),,$(if $(IS_CLANG),$(LTO_CLANG),$(LTO_GCC)))

# One object folder per compiler, target, instruction set and link-time optimisation,
# so that builds of several kinds never mix their objects. Its name has no space, "/",
# "=" or ":": the dependency files name the objects in make's own syntax, where "=" and
# ":" mean something.
# Syzygy tablebases: Debian's fathom source, which scripts/deps.sh unpacks into
# build/fathom. A build without it has objects of its own (-notb), so that the source
# arriving later rebuilds every object with the tables.
FATHOM_DIR := build/fathom/src
FATHOM := $(if $(wildcard $(FATHOM_DIR)/tbprobe.c),1,)

space := $(subst ,, )
BUILDDIR ?= build/make/$(subst :,_,$(subst =,_,$(subst $(space),_,$(subst /,_,$(CXX)))))-$(MACHINE)-$(ARCH)$(if $(LTO_FLAGS),,-nolto)$(if $(FATHOM),,-notb)

ARCH_FLAGS = $(if $(filter undefined,$(origin ARCH_$(ARCH))),-march=$(ARCH),$(ARCH_$(ARCH)))
PGO_DIR = $(abspath $(BUILDDIR))-data
ifeq ($(PGO),generate)
  PGO_FLAGS = -fprofile-generate=$(PGO_DIR) $(if $(IS_CLANG),,-fprofile-update=atomic)
else ifeq ($(PGO),use)
  PGO_FLAGS = $(if $(IS_CLANG),-fprofile-use=$(PGO_DIR)/default.profdata,-fprofile-use=$(PGO_DIR) -Wno-missing-profile)
endif

ENGINE_CXXFLAGS = $(CXXSTD) $(OPTIMIZE) $(WARNINGS) $(if $(IS_CLANG),$(CXXFLAGS_CLANG),$(WARNINGS_GCC)) \
  $(ARCH_FLAGS) $(NOPIE_COMPILE) $(LTO_FLAGS) $(PGO_FLAGS) -pthread -Isrc -DTESSARYN_VERSION='"$(VERSION)"' $(CXXFLAGS)
# A static link makes no position-independent executable, so NOPIE_LINK is not needed.
ENGINE_LDFLAGS = $(ARCH_FLAGS) $(if $(LTO_FLAGS),$(LTO_FLAGS) $(OPTIMIZE),) $(PGO_FLAGS) -pthread \
  $(if $(WINDOWS),$(STATIC_LINK_WINDOWS),$(STATIC_LINK)) $(LDFLAGS)

SOURCES := $(sort $(wildcard src/*/*.cpp))
OBJECTS := $(SOURCES:%.cpp=$(BUILDDIR)/%.o)
BINARY := $(BUILDDIR)/tessaryn$(if $(WINDOWS),.exe,)

# The prober is compiled into a static archive with the C compiler of $(CXX) (gcc for
# g++, clang for clang++, the same target and instruction set). Without its source the
# engine builds without tablebases and declares no Syzygy option.
FATHOM_CC ?= $(subst g++,gcc,$(subst clang++,clang,$(CXX)))
FATHOM_AR ?= $(if $(IS_CLANG),$(shell $(firstword $(FATHOM_CC)) -print-prog-name=llvm-ar),$(subst gcc,gcc-ar,$(firstword $(FATHOM_CC))))
FATHOM_LIB := $(BUILDDIR)/fathom/libfathom.a
ifeq ($(FATHOM),1)
  ENGINE_CXXFLAGS += -DTESSARYN_SYZYGY -I$(FATHOM_DIR)
  TABLEBASE_LIBS := $(FATHOM_LIB)
else ifneq ($(filter-out help clean uninstall wasm,$(or $(MAKECMDGOALS),all)),)
  $(info building without tablebases: scripts/deps.sh build fetches Debian's fathom source into build/fathom)
endif

.PHONY: all build profile-build install uninstall release help clean test check match match-self match-test fuzz wasm
.DEFAULT_GOAL := all

all: build

# Every binary that build writes inside this repository is listed in $(BINARIES) with
# its checksum, so that clean removes it under whatever EXE name it was built, and only
# while it is still the file make wrote. A binary written outside the repository is not
# listed, and clean leaves it alone.
BINARIES := build/binaries
EXE_PATH = $(patsubst $(CURDIR)/%,%,$(abspath $(EXE)))

build: $(BINARY)
	@if [ "$(abspath $(BINARY))" != "$(abspath $(EXE))" ]; then cp $(BINARY) $(EXE) && echo "built $(EXE)"; fi
	@case "$(EXE_PATH)" in /*) ;; *) mkdir -p $(dir $(BINARIES)) && \
	  { [ ! -f $(BINARIES) ] || awk -v path="$(EXE_PATH)" '{ p = $$0; sub(/^[0-9]+ [0-9]+ /, "", p); if (p != path) print }' $(BINARIES); \
	    echo "$$(cksum <"$(EXE_PATH)") $(EXE_PATH)"; } >$(BINARIES).$$$$ && mv $(BINARIES).$$$$ $(BINARIES);; esac

$(BINARY): $(OBJECTS) $(TABLEBASE_LIBS)
	$(CXX) -o $@ $(OBJECTS) $(TABLEBASE_LIBS) $(ENGINE_LDFLAGS)

# The prober's one C file (it includes the rest), without its locks: only the one search
# thread probes, and the tables are set only while no search runs.
$(FATHOM_LIB): $(FATHOM_DIR)/tbprobe.c flags.mk Makefile
	@mkdir -p $(@D)
	$(FATHOM_CC) -std=gnu99 $(OPTIMIZE) $(ARCH_FLAGS) $(NOPIE_COMPILE) -DTB_NO_THREADS -w -I$(FATHOM_DIR) -c $< -o $(@D)/tbprobe.o
	rm -f $@ && $(FATHOM_AR) rcs $@ $(@D)/tbprobe.o

# The tablebase module is compiled with the prober's header once the source is there.
$(BUILDDIR)/src/search/tablebase.o: $(if $(FATHOM),$(FATHOM_DIR)/tbprobe.h,)

$(BUILDDIR)/%.o: %.cpp flags.mk Makefile
	@mkdir -p $(@D)
	$(CXX) $(ENGINE_CXXFLAGS) -MMD -MP -c $< -o $@

-include $(OBJECTS:.o=.d)

# The WebAssembly engine and its npm package in dist/web/ (Emscripten's em++): the
# script a page hands to new Worker(), the module, the thread worker that Emscripten
# 3.1.6 writes beside them (3.1.69 writes none), and the package's own files. Debian's
# Emscripten runs its optimiser on node with Debian's acorn, which a node that is not
# Debian's own finds only through NODE_PATH.
EMXX ?= em++
WASM_DIR = build/wasm
WASM_OBJECTS := $(SOURCES:%.cpp=$(WASM_DIR)/%.o)
WASM_ENV = NODE_PATH=$(or $(NODE_PATH),/usr/share/nodejs)
WASM_CXXFLAGS = $(CXXSTD) $(OPTIMIZE) $(WARNINGS) $(CXXFLAGS_CLANG) $(WASM_FLAGS) -Isrc -DTESSARYN_VERSION='"$(VERSION)"'
WEB_DIR = dist/web
WEB_FILES = web/package.json web/README.md web/bin/tessaryn.js LICENSE

wasm: $(WASM_DIR)/out/tessaryn.js $(WEB_FILES)
	rm -rf $(WEB_DIR)
	mkdir -p $(WEB_DIR)/bin
	cp $(WASM_DIR)/out/* $(WEB_DIR)/
	cp web/package.json web/README.md LICENSE $(WEB_DIR)/
	cp web/bin/tessaryn.js $(WEB_DIR)/bin/
	@echo "built $(WEB_DIR): $$(cd $(WEB_DIR) && ls | tr '\n' ' ')"

$(WASM_DIR)/out/tessaryn.js: $(WASM_OBJECTS) web/src/pre.js web/src/post.js
	rm -rf $(WASM_DIR)/out
	mkdir -p $(WASM_DIR)/out
	$(WASM_ENV) $(EMXX) -o $@ $(WASM_OBJECTS) $(OPTIMIZE) $(WASM_FLAGS) $(WASM_THREADS) $(WASM_MEMORY) $(WASM_EXPORTS) \
	  --pre-js web/src/pre.js --post-js web/src/post.js

$(WASM_DIR)/%.o: %.cpp flags.mk Makefile
	@mkdir -p $(@D)
	$(WASM_ENV) $(EMXX) $(WASM_CXXFLAGS) -MMD -MP -c $< -o $@

-include $(WASM_OBJECTS:.o=.d)

# An instrumented build, a bench run of it that records the profile, then the build
# optimised with that profile; cross builds run the bench under $(RUN).
profile-build:
	rm -rf $(BUILDDIR)-pgo $(BUILDDIR)-pgo-data
	$(MAKE) --no-print-directory $(BUILDDIR)-pgo/tessaryn$(if $(WINDOWS),.exe,) PGO=generate BUILDDIR=$(BUILDDIR)-pgo
	$(RUN) $(BUILDDIR)-pgo/tessaryn$(if $(WINDOWS),.exe,) bench >/dev/null 2>&1
	$(if $(IS_CLANG),$(shell $(CXX) -print-prog-name=llvm-profdata) merge -output=$(abspath $(BUILDDIR)-pgo)-data/default.profdata $(abspath $(BUILDDIR)-pgo)-data/*.profraw)
	rm -f $(BUILDDIR)-pgo/tessaryn$(if $(WINDOWS),.exe,) $(addprefix $(BUILDDIR)-pgo/,$(SOURCES:.cpp=.o))
	$(MAKE) --no-print-directory build PGO=use BUILDDIR=$(BUILDDIR)-pgo EXE=$(EXE)

install: build
	install -d $(DESTDIR)$(BINDIR) $(DESTDIR)$(MANDIR)
	install -m 755 $(EXE) $(DESTDIR)$(BINDIR)/$(INSTALL_NAME)
	install -m 644 doc/tessaryn.6 $(DESTDIR)$(MANDIR)/tessaryn.6

uninstall:
	rm -f $(DESTDIR)$(BINDIR)/$(INSTALL_NAME) $(DESTDIR)$(MANDIR)/tessaryn.6

# The downloadable binaries into dist/, each kept only when it prints the bench
# signature on its platform or emulator (a script: it drives several builds).
release:
	scripts/release.sh

help:
	@echo "make [target] [VARIABLE=value ...]"
	@echo ""
	@echo "Targets:"
	@echo "  build (default)  the optimised engine as ./$(EXE)"
	@echo "  profile-build    the same, optimised with a profile recorded from 'bench'"
	@echo "  install          ./$(EXE) as \$$(DESTDIR)\$$(PREFIX)/bin/$(INSTALL_NAME), its man page into share/man/man6"
	@echo "  uninstall        removes what install put there"
	@echo "  release          every downloadable binary into dist/, each checked, and dist/SHA256SUMS"
	@echo "  wasm             the WebAssembly engine and its npm package in dist/web/ (needs em++)"
	@echo "  clean            removes build/, dist/, ./tessaryn and every binary that build wrote under"
	@echo "                   another EXE name in this repository"
	@echo "  test             the quick loop: release tests (no clock games), bench signature, perft;"
	@echo "                   JOBS=2 parallel jobs (needs CMake and the packages of scripts/deps.sh)"
	@echo "  check            every build and test that CI runs (scripts/check.sh; needs CMake)"
	@echo "  match            a match against stockfish: GAMES=200 TC=5+0.05 CONCURRENCY=4 ELO=1800"
	@echo "  match-self       self-play;  match-test: the match harness's own tests"
	@echo "  fuzz             every fuzz target for SECONDS=600"
	@echo ""
	@echo "Variables:"
	@echo "  EXE=name         binary name (default tessaryn; tessaryn.exe for Windows; tessaryn-CPU,"
	@echo "                   such as tessaryn-aarch64, for a Linux processor other than this machine's)"
	@echo "  CXX=compiler     g++ or clang++ (default g++); cross compilers, for instance"
	@echo "                   CXX=x86_64-w64-mingw32-g++-posix (Windows, static .exe) or"
	@echo "                   CXX='clang++ --target=aarch64-linux-gnu' (Linux aarch64, static)"
	@echo "  ARCH=set         generic (any processor of the target), x86-64-v2 (default on x86-64:"
	@echo "                   POPCNT, SSE4.2), x86-64-v3 (AVX2, BMI2), x86-32 (32-bit x86, any i686),"
	@echo "                   x86-32-v2 (32-bit x86 with POPCNT, SSE4.2),"
	@echo "                   armv8 (default on aarch64), native (this machine's processor)"
	@echo "  PREFIX=/usr/local DESTDIR=  where install puts the files"
	@echo "  CXXFLAGS= LDFLAGS=          added after the project's own flags (flags.mk)"
	@echo "  LTO=on|off       link-time optimisation (default on; off rebuilds faster)"
	@echo "  RUN=command      runs a cross-built binary for profile-build (default scripts/run-binary.sh)"
	@echo "Compiler: $(CXX) ($(MACHINE)), ARCH=$(ARCH)"

clean:
	@if [ -f $(BINARIES) ]; then while read -r sum size path; do \
	  case "$$path" in /* | ../* | */../*) continue;; esac; \
	  if [ -f "$$path" ] && [ "$$(cksum <"$$path")" = "$$sum $$size" ]; then rm -f "$$path" && echo "removed $$path"; \
	  elif [ -e "$$path" ]; then echo "kept $$path: changed since make built it"; fi; \
	done <$(BINARIES); fi
	rm -rf build dist tessaryn tessaryn.exe

# The targets below are tools for developers, not the engine build: they need CMake,
# Node.js or the fuzzing runtime.
GAMES ?= 200
TC ?= 5+0.05
CONCURRENCY ?= 4
OPPONENT ?= stockfish
ELO ?= 1800
MATCHFLAGS ?=
SECONDS ?= 600
JOBS ?= 2

# The quick loop while developing, a few minutes at two jobs: the release test build,
# every unit and black-box test but the clock games (the test preset leaves out the
# label "timing"), the bench signature and the deep perft counts. check runs all the rest.
test:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)
	scripts/bench-check.sh build/release/tessaryn
	scripts/perft-check.sh build/release/tessaryn

check:
	scripts/check.sh

# The binary is copied first, so that a rebuild during a long match cannot swap it; the
# copy is made executable, as mktemp creates it with mode 0600 and cp keeps that.
match: build
	@bin=$$(mktemp /tmp/tessaryn-match.XXXXXX) && cp $(EXE) $$bin && chmod 755 $$bin && \
	node tools/match/match.js --engine $$bin --opponent $(OPPONENT) --elo $(ELO) --games $(GAMES) \
	  --tc $(TC) --concurrency $(CONCURRENCY) $(MATCHFLAGS); s=$$?; rm -f $$bin; exit $$s

match-self:
	$(MAKE) match OPPONENT=self GAMES=100 TC=2+0.02

match-test:
	node --test tools/match/test/

fuzz:
	scripts/fuzz.sh $(SECONDS) build/fuzz/run
