# The commands of the README: `make run`, `make test`, `make uninstall` and `make package`.
# They run as the user, installing what is missing through sudo, then configure and build
# with CMake.

# Checkouts in other folders (a fresh clone, a second working tree) share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
CCACHE_MAXSIZE ?= 10G
export CCACHE_MAXSIZE
CMAKE_FLAGS := -G Ninja $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
RELEASE := build/release
TEST := build/test
FUZZ := build/fuzz
PACKAGE := build/package
FUZZ_SECONDS ?= 600
# Where `make run` installs the application for the user who runs it. The user's catch logs
# and photographs are in their own folder, $XDG_DATA_HOME/tarnwick/, which no install,
# uninstall or clean touches.
PREFIX ?= $(HOME)/.local
# The package's build: Debian's hardening flags.
HARDENING := -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat \
  -Werror=format-security" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
FUZZ_ONLY ?= all

.PHONY: run uninstall package package-check sync-check test bench fuzz screenshot format

# Run through sudo, it would install into root's home and leave root's files in build/.
run:
	@if [ "$$(id -u)" -eq 0 ] && [ -n "$${SUDO_USER-}" ] && [ "$${SUDO_USER-}" != root ]; then \
	  echo "make run: run it as yourself, without sudo; it asks for sudo where it must."; exit 1; fi
	sh scripts/install-deps.sh
	cmake -S . -B $(RELEASE) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE)
	cmake --install $(RELEASE)
	sh scripts/run-app.sh $(PREFIX)

uninstall:
	sh scripts/uninstall.sh $(PREFIX)

package:
	sh scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DTARNWICK_PACKAGE=ON $(HARDENING)
	cmake --build $(PACKAGE)
	cd $(PACKAGE) && cpack

package-check:
	sh scripts/install-deps.sh package-check
	sh scripts/package-check.sh

# Two copies of the program on a folder two Syncthing instances share, on 127.0.0.1 only.
sync-check:
	sh scripts/install-deps.sh sync-check
	sh scripts/sync-check.sh $(RELEASE)

test:
	sh scripts/install-deps.sh test
	cmake -S . -B $(TEST) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON
	cmake --build $(TEST)
	cd $(TEST) && ctest --output-on-failure -j 2

bench:
	sh scripts/install-deps.sh bench
	cmake -S . -B $(RELEASE) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=ON
	cmake --build $(RELEASE)
	sh scripts/run-benchmarks.sh $(RELEASE)

fuzz:
	sh scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTARNWICK_TESTS=OFF -DTARNWICK_FUZZ=ON
	cmake --build $(FUZZ)
	sh scripts/run-fuzzers.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_ONLY)

screenshot:
	sh scripts/install-deps.sh screenshot
	cmake -S . -B $(RELEASE) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF
	cmake --build $(RELEASE)
	sh scripts/take-screenshots.sh $(RELEASE)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
