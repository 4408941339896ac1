# Front door in the convention of engine-testing frameworks:
#   make                      optimised engine as ./tessaryn
#   make EXE=name CXX=clang++ another binary name or compiler
#   make ARCH=x86-64-v3       instruction set (generic, x86-64-v2, x86-64-v3, native)
#   make check                every build and every test (what CI runs)
# CMake does the real work underneath.

EXE ?= tessaryn
ARCH ?= generic
BUILDDIR ?= build/make-$(ARCH)-$(notdir $(CXX))

.PHONY: all build check match fuzz clean

all: build

build:
	@scripts/deps.sh build
	cmake -S . -B $(BUILDDIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" \
	  -DCMAKE_CXX_COMPILER=$(CXX) -DTESSARYN_ARCH=$(ARCH) -DTESSARYN_TESTS=OFF >/dev/null
	cmake --build $(BUILDDIR) --target tessaryn
	cp $(BUILDDIR)/tessaryn $(EXE)

check:
	scripts/check.sh

clean:
	rm -rf build $(EXE)
