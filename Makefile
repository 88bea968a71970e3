# A thin front to CMake and Ninja. Each target first installs the Debian packages that it lacks.
#
#   make        build/orvex-mkimage
#   make run    boot a kernel in QEMU: KERNEL=path APPEND=text INITRD=path FIRMWARE=bios|uefi
#   make test   every test
#   make bench  speed and size, on i386 libraries or on CORPUS=file
#   make fuzz   the fuzzers, for a minute or as FUZZ_OPTIONS= tells libFuzzer
#   make lint   clang-format and clang-tidy
#
# WERROR=ON makes warnings errors, as they are in CI.

BUILD ?= build
KERNEL := $(BUILD)/demo-kernel.elf
FIRMWARE ?= bios
FUZZ_OPTIONS ?= -max_total_time=60
WERROR ?= OFF
JOBS := $(shell nproc)

cmake = cmake -S . -G Ninja --log-level=WARNING -DORVEX_WERROR=$(WERROR)
configure = $(cmake) -B $(BUILD) -DCMAKE_CXX_COMPILER=g++

.PHONY: all run test bench fuzz lint clean
.NOTPARALLEL:

all:
	@scripts/install-packages build
	@test -f $(BUILD)/build.ninja || $(configure)
	@cmake --build $(BUILD) --target orvex-mkimage demo-kernel

# These reach the shell through the environment, so no character in them needs quoting.
run: export override KERNEL := $(value KERNEL)
run: export override INITRD := $(value INITRD)
run: export override APPEND := $(value APPEND)
run: all
	@scripts/install-packages run
	@$(BUILD)/orvex-mkimage "$$KERNEL" -o $(BUILD)/boot.img
	@scripts/run-in-qemu $(BUILD)/boot.img $(FIRMWARE) "$$APPEND" "$$INITRD"

test:
	@scripts/install-packages build run test
	@$(configure) -DORVEX_TESTS=ON
	@cmake --build $(BUILD)
	@ctest --test-dir $(BUILD) --parallel $(JOBS) --output-on-failure --no-tests=error

bench:
	@scripts/install-packages build run test bench
	@$(configure) -DORVEX_TESTS=ON -DORVEX_BENCH=ON
	@cmake --build $(BUILD) --target orvex-bench
	@$(BUILD)/orvex-bench $${CORPUS:+"$$CORPUS"}

fuzz: all
	@scripts/install-packages fuzz
	@$(cmake) -B $(BUILD)/fuzz -DCMAKE_CXX_COMPILER=clang++ -DORVEX_FUZZ=ON
	@cmake --build $(BUILD)/fuzz --target fuzzers
	@scripts/fuzz $(BUILD) $(FUZZ_OPTIONS)

lint:
	@scripts/install-packages build test bench lint
	@$(configure) -DORVEX_TESTS=ON -DORVEX_BENCH=ON -DORVEX_FUZZ=ON
	@scripts/lint $(BUILD)

clean:
	rm -rf $(BUILD)
