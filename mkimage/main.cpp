// orvex-mkimage KERNEL -o IMAGE
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "mkimage/files.hpp"
#include "mkimage/pack.hpp"
#include "mkimage/refusal.hpp"
#include "mkimage/version_text.hpp"

namespace orvex {
namespace {

constexpr int failure_status = 1;
constexpr int usage_status = 2;

struct request {
    std::string kernel;
    std::string image;
    std::string release = "unversioned";
    bool position_independent = false;
};

void describe_options(CLI::App& app, request& request) {
    app.set_version_flag("--version", tool_version);
    app.add_option("KERNEL", request.kernel, "An ELF32 i386 executable, linked with --emit-relocs")
        ->type_name("")
        ->required();
    app.add_option("-o,--output", request.image, "The boot image to write")
        ->type_name("IMAGE")
        ->required();
    app.add_option("--release", request.release, "The kernel's release, for the version text");
    app.add_flag("--position-independent", request.position_independent,
                 "The kernel runs at any address, so it needs no relocations");
}

// Runs the step, and names the file in whatever goes wrong.
auto concerning(const std::string& path, auto step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw refusal(path + ": out of memory");
    } catch (const std::runtime_error& error) {
        throw refusal(path + ": " + error.what());
    }
}

void make_image(const request& request) {
    const std::string version_text = make_version_text(request.release);
    if (std::error_code absent;
        std::filesystem::equivalent(request.kernel, request.image, absent)) {
        throw refusal(request.image + ": this is the kernel itself; give the image another name");
    }
    const auto relocations =
        request.position_independent ? relocations_are::optional : relocations_are::required;

    const packed_image image = concerning(
        request.kernel, [&] { return pack(read_file(request.kernel), relocations, version_text); });
    concerning(request.image, [&] { write_file(request.image, image.bytes); });
    if (is_standard_output(request.image)) {
        return; // a summary would become part of the image
    }
    std::cout << request.image << ": " << image.bytes.size() << " bytes (kernel "
              << image.sizes.kernel_output_length << " with " << image.relocation_count
              << " relocations, packed to " << image.sizes.payload_stream_length << "; needs "
              << image.sizes.kernel_memory_size / 1024 << " KiB of memory)\n";
}

int run(int argc, char** argv) {
    CLI::App app("Packs a kernel into one image that boots from a BIOS loader, a 32-bit loader "
                 "and UEFI.",
                 "orvex-mkimage");
    request request;
    describe_options(app, request);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help_or_version) {
        return app.exit(help_or_version);
    } catch (const CLI::ParseError& error) {
        std::cerr << "orvex-mkimage: " << error.what() << "; see --help\n";
        return usage_status;
    }
    make_image(request);
    return 0;
}

} // namespace
} // namespace orvex

int main(int argc, char** argv) {
    // A limit on file sizes is to be a failed write, which is cleaned up after, not a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return orvex::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "orvex-mkimage: " << error.what() << '\n';
        return orvex::failure_status;
    }
}
