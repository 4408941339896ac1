# Front door in the convention of engine-testing frameworks:
#   make                      optimised engine as ./tessaryn
#   make EXE=name CXX=clang++ another binary name or compiler
#   make ARCH=x86-64-v3       instruction set: generic (any x86-64), x86-64-v2 (the
#                             default: POPCNT and SSE4.2, every x86-64 CPU since about
#                             2009), x86-64-v3 (AVX2, BMI2), native
#   make profile-build        the same, optimised with a profile of `bench`
#   make check                every build and every test (what CI runs)
#   make match GAMES=200 TC=5+0.05 CONCURRENCY=4   a match against stockfish (ELO=1800)
#   make match-self           self-play
#   make fuzz SECONDS=600     every fuzz target for that long
# CMake does the real work underneath.

EXE ?= tessaryn
ARCH ?= x86-64-v2
BUILDDIR ?= build/make-$(ARCH)-$(notdir $(CXX))

GAMES ?= 200
TC ?= 5+0.05
CONCURRENCY ?= 4
OPPONENT ?= stockfish
ELO ?= 1800
MATCHFLAGS ?=
SECONDS ?= 600
CMAKE_RELEASE = cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=$(CXX) -DTESSARYN_ARCH=$(ARCH) -DTESSARYN_TESTS=OFF

.PHONY: all build profile-build check match match-self match-test fuzz clean

all: build

build:
	@scripts/deps.sh build
	$(CMAKE_RELEASE) -S . -B $(BUILDDIR) >/dev/null
	cmake --build $(BUILDDIR) --target tessaryn
	cp $(BUILDDIR)/tessaryn $(EXE)

# Instrumented build, a bench run to record the profile, then the optimised build in
# the same directory (the profile files are named after the object files).
profile-build:
	@scripts/deps.sh build
	rm -rf $(BUILDDIR)-pgo $(BUILDDIR)-pgo-data
	$(CMAKE_RELEASE) -S . -B $(BUILDDIR)-pgo -DTESSARYN_PGO=generate -DTESSARYN_PGO_DIR=$(abspath $(BUILDDIR)-pgo-data) >/dev/null
	cmake --build $(BUILDDIR)-pgo --target tessaryn
	$(BUILDDIR)-pgo/tessaryn bench >/dev/null 2>&1
	$(CMAKE_RELEASE) -S . -B $(BUILDDIR)-pgo -DTESSARYN_PGO=use >/dev/null
	cmake --build $(BUILDDIR)-pgo --target tessaryn
	cp $(BUILDDIR)-pgo/tessaryn $(EXE)

# The binary is copied first, so that a rebuild during a long match cannot swap it.
match: build
	@bin=$$(mktemp /tmp/tessaryn-match.XXXXXX) && cp $(EXE) $$bin && \
	node tools/match/match.js --engine $$bin --opponent $(OPPONENT) --elo $(ELO) --games $(GAMES) \
	  --tc $(TC) --concurrency $(CONCURRENCY) $(MATCHFLAGS); s=$$?; rm -f $$bin; exit $$s

match-self:
	$(MAKE) match OPPONENT=self GAMES=100 TC=2+0.02

match-test:
	node --test tools/match/test/

fuzz:
	scripts/fuzz.sh $(SECONDS) build/fuzz/run

check:
	scripts/check.sh

clean:
	rm -rf build $(EXE)
